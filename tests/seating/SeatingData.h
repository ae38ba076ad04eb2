// SPDX-License-Identifier: GPL-3.0-or-later
// Test data for the seating tests: families and members written straight
// into Guest and Names, seat rows, and the stored rows of Tables and Seating
// read back field by field.
#pragma once

#include "seating/SeatingRecords.h"
#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"

#include <QFile>
#include <QStringList>
#include <QVector>
#include <QtTest>

namespace seatdata {

// Writes guests, seats and floor plans for the seating tests and reads the stored rows back as
// text. AddFamily and Seat create the tables they need and insert through InsertShorts; StorePlan
// saves entries made by Entry. Rows turns each stored row into a line such as "1 1 2", so a test
// can compare whole tables as string lists. A QVERIFY that fails in one of these helpers marks the
// test as failed but returns only from the helper, so the calling test runs on.
inline void MakeGuestTables() {
    QVERIFY(CreateTableIfMissing(guest::Schema));
    QVERIFY(CreateTableIfMissing(names::Schema));
}

// Inserts one row of short fields (field number, value) into a table.
inline bool InsertShorts(const QString& table, const QVector<QPair<int, int>>& fields,
                         const QVector<QPair<int, QString>>& texts = {}) {
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    if (engine::OpenTable(table, t) != engine::Ok) {
        return false;
    }
    bool ok = engine::OpenRecord(t, r) == engine::Ok;
    for (const auto& [field, value] : fields) {
        // The && chain stops writing at the first failure, yet the code still reaches the two
        // closing calls below, so a failed insert does not leave the table open.
        ok = ok && engine::PutShort(r, static_cast<engine::FieldNumber>(field),
                                    static_cast<std::int16_t>(value)) == engine::Ok;
    }
    for (const auto& [field, text] : texts) {
        ok = ok && engine::PutText(r, static_cast<engine::FieldNumber>(field), text) == engine::Ok;
    }
    ok = ok && engine::InsertRecord(r) == engine::Ok;
    engine::CloseRecord(r);
    engine::CloseTable(t);
    return ok;
}

// A family with members numbered 1, 2, ... in the order given.
inline void AddFamily(std::int16_t id, const QString& familyName, const QStringList& members) {
    MakeGuestTables();
    QVERIFY(
        InsertShorts(guest::Schema.name(), {{guest::ID, id}}, {{guest::FamilyName, familyName}}));
    for (int m = 0; m < members.size(); ++m) {
        // The index counts from 0 and member numbers from 1, so "Ann" in {"Ann", "Bob"} is member
        // 1.
        QVERIFY(InsertShorts(names::Schema.name(),
                             {{names::FamilyID, id}, {names::MemberID, m + 1}},
                             {{names::Name, members[m]}}));
    }
}

// Does not check that the family, member or table exists; tests name them by number.
inline void Seat(std::int16_t family, std::int16_t member, std::int16_t table) {
    QVERIFY(CreateTableIfMissing(seat::Schema));
    QVERIFY(
        InsertShorts(seat::Schema.name(),
                     {{seat::FamilyID, family}, {seat::MemberID, member}, {seat::TableID, table}}));
}

// Every row of a table, each field as its number, or "-" when blank.
inline QStringList Rows(const QString& table) {
    QStringList rows;
    bool exists = false;
    engine::TableExists(table, exists);
    // A table not created yet reads as no rows, so a test can expect an empty list whether or not
    // anything ever made the table.
    if (!exists) {
        return rows;
    }
    engine::TableHandle t = 0;
    engine::RecordHandle r = 0;
    std::int32_t count = 0;
    if (engine::OpenTable(table, t) != engine::Ok) {
        return {QStringLiteral("unreadable")};
    }
    engine::OpenRecord(t, r);
    engine::CountRecords(t, count);
    // Any table other than Tables is read with Seating's field count, so Rows suits these two
    // only.
    const int fields =
        table == tables::Schema.name() ? tables::Schema.fieldCount() : seat::Schema.fieldCount();
    for (std::int32_t i = 0; i < count; ++i) {
        i == 0 ? engine::GotoFirst(t) : engine::GotoNext(t);
        engine::ReadRecord(r);
        QStringList values;
        for (int f = 1; f <= fields; ++f) {
            bool blank = false;
            std::int16_t value = 0;
            // Asks for blankness separately, so that a blank field shows as "-" and a stored zero
            // as "0".
            engine::IsBlank(r, static_cast<engine::FieldNumber>(f), blank);
            engine::GetShort(r, static_cast<engine::FieldNumber>(f), value);
            values << (blank ? QStringLiteral("-") : QString::number(value));
        }
        rows << values.join(QLatin1Char(' '));
    }
    engine::CloseRecord(r);
    engine::CloseTable(t);
    return rows;
}

inline QStringList TableRows() {
    return Rows(tables::Schema.name());
}
inline QStringList SeatRows() {
    return Rows(seat::Schema.name());
}

inline TableEntry Entry(std::int16_t id, int x, int y, std::int16_t type = 1,
                        std::int16_t seats = 8) {
    TableEntry entry;
    entry.id = id;
    entry.type = type;
    entry.seats = seats;
    // Shifts the point by half a picture each way, so tests give the picture's top left corner
    // while the entry is placed by its middle.
    entry.placeAt(x + TablePictureSize / 2, y + TablePictureSize / 2);
    return entry;
}

inline void StorePlan(const std::vector<TableEntry>& entries) {
    TableList list;
    for (const TableEntry& entry : entries) {
        list.append(entry);
    }
    QVERIFY(SaveTables(list));
}

// Replaces a table's file with bytes that are no table at all.
inline void Damage(const QString& table) {
    // A table name without a folder is looked up in the current directory.
    QFile file(table + QStringLiteral(".DB"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
}

} // namespace seatdata
