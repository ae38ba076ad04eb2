// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Replies.h"

#include "store/Errors.h"
#include "store/Records.h"

#include <algorithm>

namespace {

// Loads, saves and counts the members' replies and the menu through the engine's record calls,
// returning false as soon as one fails. A load clears its output first and treats a missing table
// as empty. A save replaces: a member's row is deleted and inserted again, and the menu table is
// emptied and refilled. SaveMenu joins the two tables: after writing the new menu it uses
// LoadDetails and SaveMemberDetails, inside its own transaction, to move members off the meals
// that were removed.
bool ReadDetailsRow(const TableRecord& stored, DetailsKey& key, MemberDetails& details) {
    const engine::RecordHandle record = stored.record();
    QString needs;
    if (EngineFailed(engine::ReadRecord(record)) ||
        !GetShortOrZero(record, reply::FamilyID, key.first) ||
        !GetShortOrZero(record, reply::MemberID, key.second) ||
        !GetShortOrZero(record, reply::Answer, details.answer) ||
        !GetShortOrZero(record, reply::MealID, details.mealId) ||
        EngineFailed(engine::GetText(record, reply::Needs, reply::NeedsWidth + 1, needs))) {
        return false;
    }
    details.needs = needs;
    return true;
}

} // namespace

// Rows go straight into the map, so after a false return it may hold only part of the table; use
// it only when the result is true.
bool LoadDetails(DetailsMap& details, std::int16_t familyId) {
    details.clear();
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(reply::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    const auto read = [&] {
        DetailsKey key;
        MemberDetails row;
        if (!ReadDetailsRow(stored, key, row)) {
            return false;
        }
        details[key] = row;
        return true;
    };
    if (familyId > 0) {
        return ForEachMatch(stored, {familyId}, read) && stored.close();
    }
    return ForEachRecord(stored, read) && stored.close();
}

bool CreateDetailsTable() {
    return CreateTableIfMissing(reply::Schema);
}

bool SaveMemberDetails(std::int16_t familyId, std::int16_t memberId, const MemberDetails& details) {
    return RunInTransaction([&] {
        TableRecord stored;
        bool exists = false;
        if (!stored.openExisting(reply::Schema, exists)) {
            return false;
        }
        if (!exists) {
            // Nothing stored and nothing to store counts as success, so clearing a member's
            // details does not need the table.
            if (details.isEmpty()) {
                return true;
            }
            // The caller makes the table before its transaction begins.
            EngineFailed(engine::TableNotFound);
            return false;
        }
        // The old row goes first in both cases: empty details then need nothing more, and others
        // can be inserted without meeting a row with the same key. The transaction brings the old
        // row back if the insert fails.
        if (!DeleteMatches(stored, {familyId, memberId})) {
            return false;
        }
        if (details.isEmpty()) {
            return stored.close();
        }
        const engine::RecordHandle record = stored.record();
        if (!SetKey(record, {familyId, memberId}) ||
            EngineFailed(engine::PutShort(record, reply::Answer, details.answer)) ||
            EngineFailed(engine::PutShort(record, reply::MealID, details.mealId)) ||
            EngineFailed(engine::PutText(record, reply::Needs, details.needs)) ||
            EngineFailed(engine::InsertRecord(record))) {
            return false;
        }
        return stored.close();
    });
}

bool DeleteMemberDetails(std::int16_t familyId, std::int16_t memberId) {
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(reply::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // Matching on the first key field alone takes in the whole family: {7, 3} deletes one row, {7}
    // the rows of every member of family 7.
    const bool deleted = memberId > 0 ? DeleteMatches(stored, {familyId, memberId})
                                      : DeleteMatches(stored, {familyId});
    return deleted && stored.close();
}

bool LoadMenu(Menu& menu) {
    menu.clear();
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(meal::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // MealRow has no position, so it is kept beside each row until the sort. The menu itself stays
    // empty unless the whole table was read and closed.
    std::vector<std::pair<std::int16_t, MealRow>> rows;
    const engine::RecordHandle record = stored.record();
    const bool read = ForEachRecord(stored, [&] {
        std::int16_t position = 0;
        MealRow row;
        if (EngineFailed(engine::ReadRecord(record)) || !GetShortOrZero(record, meal::ID, row.id) ||
            !GetShortOrZero(record, meal::Position, position)) {
            return false;
        }
        if (EngineFailed(engine::GetText(record, meal::Name, meal::NameWidth + 1, row.name))) {
            return false;
        }
        rows.emplace_back(position, row);
        return true;
    });
    if (!read || !stored.close()) {
        return false;
    }
    // Positions 2, 1, 3 come out as 1, 2, 3; rows with equal positions keep the order they were
    // read in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [position, row] : rows) {
        menu.push_back(row);
    }
    return true;
}

bool SaveMenu(Menu& menu, const std::map<std::int16_t, std::int16_t>& replacedBy) {
    Menu stored;
    if (!LoadMenu(stored)) {
        return false;
    }
    // New numbers are given out in this copy, so that on any failure the caller's menu still has
    // its zeros.
    Menu working = menu;
    std::int16_t highest = 0;
    for (const MealRow& row : stored) {
        // Taken over the stored meals, including those about to be removed. A new meal therefore
        // cannot receive the number of a removed one, which would make its guests look as if they
        // had chosen the new meal.
        highest = std::max(highest, row.id);
    }
    // With 1, 2 and 5 stored and a menu of 2, 0, 0, the new meals become 6 and 7. At 32767 there
    // is no number left, and the save fails before anything is written.
    for (MealRow& row : working) {
        if (row.id == 0) {
            if (highest >= INT16_MAX) {
                EngineFailed(engine::ArgumentOutOfRange);
                return false;
            }
            row.id = ++highest;
        }
    }
    // Removed meal to its replacement. In the same example 1 and 5 are gone; with replacedBy {5:
    // 2} the map is {1: 0, 5: 2}, and those who chose 1 end up with no meal.
    std::map<std::int16_t, std::int16_t> gone;
    for (const MealRow& row : stored) {
        const bool kept = std::any_of(working.begin(), working.end(),
                                      [&](const MealRow& w) { return w.id == row.id; });
        if (!kept) {
            const auto found = replacedBy.find(row.id);
            gone[row.id] = found == replacedBy.end() ? 0 : found->second;
        }
    }
    // Needed even for an empty menu, since the transaction empties and opens this table.
    if (!CreateTableIfMissing(meal::Schema)) {
        return false;
    }
    bool detailsExist = false;
    if (!gone.empty() && EngineFailed(engine::TableExists(reply::Schema.name(), detailsExist))) {
        return false;
    }
    const bool saved = RunInTransaction([&] {
        if (EngineFailed(engine::EmptyTable(meal::Schema.name()))) {
            return false;
        }
        TableRecord meals;
        if (!meals.open(meal::Schema)) {
            return false;
        }
        const engine::RecordHandle record = meals.record();
        std::int16_t position = 0;
        for (const MealRow& row : working) {
            // One record buffer serves all rows, so it is cleared before each. Position is
            // numbered afresh from 1, following the order of the vector.
            if (EngineFailed(engine::ClearRecord(record)) ||
                EngineFailed(engine::PutShort(record, meal::ID, row.id)) ||
                EngineFailed(engine::PutShort(record, meal::Position, ++position)) ||
                EngineFailed(engine::PutText(record, meal::Name, row.name)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        if (!meals.close()) {
            return false;
        }
        if (gone.empty() || !detailsExist) {
            return true;
        }
        // The guests of a meal taken off the menu: their rows rewritten
        // with the replacement.
        DetailsMap details;
        // The whole table is copied into the map first, so the saves below, which delete and
        // insert rows, do not disturb a walk through it.
        if (!LoadDetails(details)) {
            return false;
        }
        for (auto& [key, row] : details) {
            const auto found = gone.find(row.mealId);
            if (found == gone.end()) {
                continue;
            }
            row.mealId = found->second;
            // A member whose only detail was a meal without a replacement now has empty details,
            // and this call removes the row.
            if (!SaveMemberDetails(key.first, key.second, row)) {
                return false;
            }
        }
        return true;
    });
    if (!saved) {
        return false;
    }
    menu = std::move(working);
    return true;
}

bool CountMealChoices(std::map<std::int16_t, int>& counts) {
    counts.clear();
    DetailsMap details;
    if (!LoadDetails(details)) {
        return false;
    }
    // Meals nobody chose get no entry, rather than a zero. The member's answer plays no part in
    // the count.
    for (const auto& [key, row] : details) {
        if (row.mealId != 0) {
            ++counts[row.mealId];
        }
    }
    return true;
}

QString MealName(const Menu& menu, std::int16_t mealId) {
    for (const MealRow& row : menu) {
        // Meals not stored yet have the number 0 too, so without the second test "no meal" would
        // return the name of the first new meal.
        if (row.id == mealId && mealId != 0) {
            return row.name;
        }
    }
    return {};
}
