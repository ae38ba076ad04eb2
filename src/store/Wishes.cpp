// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Wishes.h"

#include "store/Errors.h"
#include "store/Records.h"

#include <algorithm>
#include <utility>

bool LoadWishes(std::vector<WishRow>& wishes) {
    bool sidesShare = true;
    return LoadWishes(wishes, sidesShare);
}

// Both outputs are reset before the table is opened, so a missing table gives an empty list and
// `sidesShare` true. After a failure midway, `wishes` may hold the rows read so far, so use it
// only when this returns true.
bool LoadWishes(std::vector<WishRow>& wishes, bool& sidesShare) {
    wishes.clear();
    sidesShare = true;
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(wish::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    const engine::RecordHandle record = stored.record();
    return ForEachRecord(stored, [&] {
        WishRow row;
        if (EngineFailed(engine::ReadRecord(record)) ||
            !GetShortOrZero(record, wish::FirstFamily, row.first) ||
            !GetShortOrZero(record, wish::SecondFamily, row.second) ||
            !GetShortOrZero(record, wish::Kind, row.kind)) {
            return false;
        }
        // The choice lives in the same table as a row with ChoiceFamily in both fields. It can't
        // be mistaken for a wish, as SaveWishes drops pairs of equal families.
        if (row.first == wish::ChoiceFamily && row.second == wish::ChoiceFamily) {
            sidesShare = row.kind != wish::SidesApart;
        } else {
            wishes.push_back(row);
        }
        return true;
    });
}

bool SaveWishes(const std::vector<WishRow>& wishes, bool sidesShare) {
    std::vector<WishRow> rows;
    // Only the "apart" choice gets a row; its absence is what LoadWishes reads as sharing.
    if (!sidesShare) {
        rows.push_back({wish::ChoiceFamily, wish::ChoiceFamily, wish::SidesApart});
    }
    // Works on a copy, so the swap leaves the caller's list alone. Given (7, 3) and then (3, 7),
    // the first is turned into (3, 7) and the second is dropped, even if its kind differs.
    for (WishRow row : wishes) {
        if (row.first == row.second) {
            continue;
        }
        if (row.first > row.second) {
            std::swap(row.first, row.second);
        }
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const WishRow& r) {
            return r.first == row.first && r.second == row.second;
        });
        if (!known) {
            rows.push_back(row);
        }
    }
    if (!CreateTableIfMissing(wish::Schema)) {
        return false;
    }
    return RunInTransaction([&] {
        if (EngineFailed(engine::EmptyTable(wish::Schema.name()))) {
            return false;
        }
        TableRecord stored;
        if (!stored.openOrCreate(wish::Schema)) {
            return false;
        }
        const engine::RecordHandle record = stored.record();
        for (const WishRow& row : rows) {
            // One buffer serves all the rows, so it is cleared before each is filled.
            if (EngineFailed(engine::ClearRecord(record)) ||
                EngineFailed(engine::PutShort(record, wish::FirstFamily, row.first)) ||
                EngineFailed(engine::PutShort(record, wish::SecondFamily, row.second)) ||
                EngineFailed(engine::PutShort(record, wish::Kind, row.kind)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        // A failed close counts as a failure of the whole save.
        return stored.close();
    });
}

bool DeleteFamilyWishes(std::int16_t familyId) {
    TableRecord stored;
    bool exists = false;
    if (!stored.openExisting(wish::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // As first family: by a key search.
    if (!DeleteMatches(stored, {familyId})) {
        return false;
    }
    // As second family: a search on that field alone.
    for (;;) {
        // Each round searches from the start again, because DeleteCurrent makes the following
        // record current and SearchNext would look past it. With (2, 5) and (3, 5) next to each
        // other, deleting the first for family 5 would leave the second unfound.
        if (EngineFailed(engine::ClearRecord(stored.record())) ||
            EngineFailed(engine::PutShort(stored.record(), wish::SecondFamily, familyId))) {
            return false;
        }
        const engine::Result found = engine::SearchField(stored.table(), stored.record(),
                                                         wish::SecondFamily, engine::SearchFirst);
        // Running out of matches is the normal way out, so it is tested before the failures.
        if (SearchEnded(found)) {
            return stored.close();
        }
        if (EngineFailed(found) || EngineFailed(engine::DeleteCurrent(stored.table()))) {
            return false;
        }
    }
}
