// SPDX-License-Identifier: GPL-3.0-or-later
// Seat rows for the guest tests: the Seating table as the seating layout
// makes it, and one seat assignment put into it.
#pragma once

#include "guests/GuestRecords.h"
#include "store/Engine.h"

#include <QtTest>

inline void CreateSeating() {
    bool exists = false;
    engine::TableExists(seat::Schema.name(), exists);
    if (!exists) {
        engine::CreateTable(seat::Schema.name(), seat::Schema.fieldNames(),
                            seat::Schema.typeCodes());
        engine::AddIndex(seat::Schema.name(), seat::Schema.keyFieldCount(), {},
                         engine::PrimaryIndex);
    }
}

// Seats a member at a table, making the Seating table when there is none.
inline void AddSeat(std::int16_t family, std::int16_t member, std::int16_t table) {
    CreateSeating();
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    engine::OpenTable(seat::Schema.name(), t);
    engine::OpenRecord(t, r);
    engine::PutShort(r, seat::FamilyID, family);
    engine::PutShort(r, seat::MemberID, member);
    engine::PutShort(r, seat::TableID, table);
    QCOMPARE(engine::InsertRecord(r), engine::Ok);
    engine::CloseRecord(r);
    engine::CloseTable(t);
}
