// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/SeatingRecords.h"

#include "store/Errors.h"
#include "store/Notify.h"
#include "store/Records.h"
#include "toolkit/Busy.h"

#include <functional>

namespace {

// Visits the Seating rows of one table (TableID is no leading key field):
// each becomes current in turn, found from the first row again when
// `fromStart` (the visit deleted the one before).
bool ForEachRowOf(const TableRecord& seats, std::int16_t tableId, bool fromStart,
                  const std::function<bool()>& visit) {
    // The search value travels in the same record buffer that rows are read into and written from,
    // so whatever a caller had in it is lost here.
    if (EngineFailed(engine::ClearRecord(seats.record())) ||
        EngineFailed(engine::PutShort(seats.record(), seat::TableID, tableId))) {
        return false;
    }
    // The first search starts at the first row in either mode; `fromStart` only decides how the
    // searches after it go on.
    int mode = engine::SearchFirst;
    for (;;) {
        const engine::Result found =
            engine::SearchField(seats.table(), seats.record(), seat::TableID, mode);
        // Tested before EngineFailed, so that running out of matches ends the visit as a success.
        // A table with no rows returns true here without one call of visit.
        if (SearchEnded(found)) {
            return true;
        }
        if (EngineFailed(found) || !visit()) {
            return false;
        }
        // With SearchFirst the visit has to delete its row, or the same row would be found
        // forever. Three rows deleted this way take four searches, the last of which finds
        // nothing.
        mode = fromStart ? engine::SearchFirst : engine::SearchNext;
    }
}

// Starts no transaction of its own: after a failure halfway, the rows already deleted come back
// only if the caller runs it inside RunInTransaction.
bool DeleteRowsOf(const TableRecord& seats, std::int16_t tableId) {
    return ForEachRowOf(seats, tableId, true,
                        [&] { return !EngineFailed(engine::DeleteCurrent(seats.table())); });
}

// The stored plan opened without a box: a table that cannot be read is told
// apart from a failure of the run and says so in its own words.
class RawPlan {
  public:
    RawPlan() = default;
    // A copy would hold the same two handles, and both destructors would close them.
    RawPlan(const RawPlan&) = delete;
    RawPlan& operator=(const RawPlan&) = delete;
    // Closes the record before the table it was opened on. A handle still 0 was not opened, so a
    // plan whose opening stopped halfway is cleaned up as well.
    ~RawPlan() {
        if (record) {
            engine::CloseRecord(record);
        }
        if (table) {
            engine::CloseTable(table);
        }
    }
    engine::TableHandle table = 0;
    engine::RecordHandle record = 0;
};

// Each value is paired with its field by name, so the order here is free, unlike in ReadEntry.
// `placed` has no field and is not stored.
bool PutEntry(engine::RecordHandle record, const TableEntry& entry) {
    const std::pair<tables::Field, std::int16_t> values[] = {{tables::ID, entry.id},
                                                             {tables::X, entry.left},
                                                             {tables::Y, entry.top},
                                                             {tables::B, entry.bottom},
                                                             {tables::R, entry.right},
                                                             {tables::Type, entry.type},
                                                             {tables::NumOfPeople, entry.seats}};
    for (const auto& [field, value] : values) {
        if (EngineFailed(engine::PutShort(record, field, value))) {
            return false;
        }
    }
    return true;
}

// Reads the current row of Tables; false when any field cannot be read.
bool ReadEntry(engine::RecordHandle record, TableEntry& entry) {
    // The order must be that of the field numbers from tables::ID upward, because the loop below
    // only adds one to the field each time. Bottom therefore stands before right; swapping two
    // targets would load their values into each other.
    std::int16_t* const targets[] = {&entry.id,    &entry.left, &entry.top,  &entry.bottom,
                                     &entry.right, &entry.type, &entry.seats};
    // Compared with Ok directly instead of going through EngineFailed, so that LoadTables can
    // answer any failure with its single box.
    if (engine::ReadRecord(record) != engine::Ok) {
        return false;
    }
    engine::FieldNumber field = tables::ID;
    for (std::int16_t* target : targets) {
        if (engine::GetShort(record, field, *target) != engine::Ok) {
            return false;
        }
        ++field;
    }
    entry.placed = true;
    return true;
}

} // namespace

int DrawnTableType(int type) {
    // Types 1 to 6 come back unchanged, while 0, 7 or a negative number gives 1.
    return type >= 1 && type <= TableTypeCount ? type : 1;
}

QString TableTypeName(int type) {
    static const char* const names[TableTypeCount] = {"Round",       "Oval",    "Square",
                                                      "Rectangular", "Octagon", "Other"};
    // Types count from 1 and the array from 0. DrawnTableType keeps the index within 0 to 5
    // whatever was stored.
    return QString::fromLatin1(names[DrawnTableType(type) - 1]);
}

void TableEntry::placeAt(int x, int y) {
    // Half of 32 is 16, so a table put at (100, 50) spans 84 to 116 across and 34 to 66 down.
    // `contains` leaves out the right and bottom edges, which makes that exactly 32 pixels each
    // way.
    const int half = TablePictureSize / 2;
    left = static_cast<std::int16_t>(x - half);
    top = static_cast<std::int16_t>(y - half);
    right = static_cast<std::int16_t>(x + half);
    bottom = static_cast<std::int16_t>(y + half);
    placed = true;
}

int TableList::hitTest(int x, int y) const {
    for (int i = 0; i < size(); ++i) {
        if (at(i).contains(x, y)) {
            return i;
        }
    }
    return -1;
}

void TableList::removeCurrent() {
    if (m_current < 0) {
        return;
    }
    const int removed = m_current;
    m_entries.erase(m_entries.begin() + removed);
    // Removing index 2 selects index 1; removing index 0 of three keeps 0, now the former second
    // table; removing the only table gives -1.
    m_current = m_entries.empty() ? -1 : (removed == 0 ? 0 : removed - 1);
}

TablesState LoadTables(TableList& list) {
    Busy busy;
    list.clear();
    const QString name = tables::Schema.name();
    bool exists = false;
    // Only a definite answer that the table does not exist counts as Missing. If the check itself
    // fails, the code goes on, and opening the table decides between Loaded and Damaged.
    if (engine::TableExists(name, exists) == engine::Ok && !exists) {
        return TablesState::Missing;
    }
    std::int32_t count = 0;
    bool read = false;
    {
        // Lives in an inner block so that its handles are closed again before the box is shown
        // further down.
        RawPlan stored;
        // Each step needs the one before it, and the first failure skips the rest. GotoFirst is
        // left out for an empty table, which has no row to go to and must still count as read.
        read = engine::OpenTable(name, stored.table, 0, 1) == engine::Ok &&
               engine::OpenRecord(stored.table, stored.record) == engine::Ok &&
               engine::CountRecords(stored.table, count) == engine::Ok &&
               (count == 0 || engine::GotoFirst(stored.table) == engine::Ok);
        for (std::int32_t i = 0; read && i < count; ++i) {
            TableEntry entry;
            // GotoNext is not called after the last row, where having no next row would look like
            // damage. With three rows it runs after the first and the second only.
            read = ReadEntry(stored.record, entry) &&
                   (i + 1 == count || engine::GotoNext(stored.table) == engine::Ok);
            if (read) {
                list.append(entry);
            }
        }
    }
    list.setCurrent(-1);
    if (!read) {
        // Rows read before the failure are dropped too, so a partial plan cannot be taken for the
        // whole one.
        list.clear();
        ShowTableCorrupted(name);
        return TablesState::Damaged;
    }
    return TablesState::Loaded;
}

bool SaveTables(const TableList& list, const std::vector<std::int16_t>& deletedTables) {
    Busy busy;
    const QString name = tables::Schema.name();
    bool exists = false;
    if (EngineFailed(engine::TableExists(name, exists))) {
        return false;
    }
    // Runs inside the transaction in both branches below, so the assignments of deleted tables go
    // only if the plan is stored as well.
    const auto removeAssignments = [&] {
        for (const std::int16_t id : deletedTables) {
            if (!DeleteTableAssignments(id)) {
                return false;
            }
        }
        return true;
    };
    if (list.empty()) {
        // The rows and the assignments go together; the file itself can only
        // go once the transaction no longer holds it.
        return RunInTransaction([&] {
                   return (!exists || !EngineFailed(engine::EmptyTable(name))) &&
                          removeAssignments();
               }) &&
               (!exists || !EngineFailed(engine::DeleteTable(name)));
    }
    // A missing table is created before the transaction starts. If that fails, whatever was made
    // is deleted, so that LoadTables does not find it as an existing plan; the result of this
    // delete no longer matters.
    if (!exists && !CreateTableIfMissing(tables::Schema)) {
        engine::DeleteTable(name);
        return false;
    }
    const bool saved = RunInTransaction([&] {
        // The list is written whole, so the old rows go first; otherwise a table that is kept
        // would meet its own old row. A table created just above has none.
        if (exists && EngineFailed(engine::EmptyTable(name))) {
            return false;
        }
        TableRecord stored;
        if (!stored.openOrCreate(tables::Schema)) {
            return false;
        }
        for (const TableEntry& entry : list.entries()) {
            if (!PutEntry(stored.record(), entry) ||
                EngineFailed(engine::InsertRecord(stored.record()))) {
                return false;
            }
        }
        // The result of closing counts as part of the save: if it fails, the transaction fails
        // with it and the assignments are not touched.
        return stored.close() && removeAssignments();
    });
    if (!saved && !exists) {
        // The table made for this save holds nothing worth keeping.
        engine::DeleteTable(name);
    }
    return saved;
}

bool UpdateTableSeats(std::int16_t tableId, std::int16_t seats) {
    TableRecord stored;
    bool exists = false;
    bool found = false;
    if (!stored.openExisting(tables::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true; // no plan stored yet: the table's entry keeps the count
    }
    if (!FindKey(stored, {tableId}, found)) {
        return false;
    }
    if (!found) {
        return true; // a table added since the plan was last stored
    }
    // The stored row is read into the buffer before the seat count is changed, so that the update
    // writes the other fields back with the values they had.
    return !EngineFailed(engine::ReadRecord(stored.record())) &&
           !EngineFailed(engine::PutShort(stored.record(), tables::NumOfPeople, seats)) &&
           !EngineFailed(engine::UpdateRecord(stored.record()));
}

bool OpenSeatingTable(TableRecord& seats) {
    return seats.openOrCreate(seat::Schema);
}

// Opens Seating for itself and starts no transaction, so that SaveTables and DeleteAssignmentsOf
// can call it inside theirs, once for each table.
bool DeleteTableAssignments(std::int16_t tableId) {
    TableRecord seats;
    bool exists = false;
    if (!seats.openExisting(seat::Schema, exists)) {
        return false;
    }
    return !exists || DeleteRowsOf(seats, tableId);
}

bool DeleteAssignmentsOf(const std::vector<std::int16_t>& tableIds) {
    // With no tables given, the answer is true and no transaction is started.
    return tableIds.empty() || RunInTransaction([&] {
               for (const std::int16_t id : tableIds) {
                   if (!DeleteTableAssignments(id)) {
                       return false;
                   }
               }
               return true;
           });
}

bool FindAssignment(const TableRecord& seats, std::int16_t familyId, std::int16_t memberId,
                    std::optional<std::int16_t>& tableId) {
    // Emptied first, so that a caller reusing the variable for several members does not keep the
    // previous member's table after a failure or for a member without a seat.
    tableId.reset();
    bool found = false;
    if (!FindKey(seats, {familyId, memberId}, found)) {
        return false;
    }
    std::int16_t seatedAt = 0;
    if (found && (EngineFailed(engine::ReadRecord(seats.record())) ||
                  EngineFailed(engine::GetShort(seats.record(), seat::TableID, seatedAt)))) {
        return false;
    }
    if (found) {
        tableId = seatedAt;
    }
    return true;
}

bool ReplaceTableAssignments(const TableRecord& seats, std::int16_t tableId,
                             const std::vector<SeatedMember>& members) {
    const engine::RecordHandle record = seats.record();
    return RunInTransaction([&] {
        // Old rows go first because a member who stays at the table gets a new row with the same
        // family and member ID. This also clears the shared buffer, and all three fields are then
        // set for each insert. An empty `members` simply leaves the table without rows.
        if (!DeleteRowsOf(seats, tableId)) {
            return false;
        }
        for (const auto& [familyId, memberId] : members) {
            if (EngineFailed(engine::PutShort(record, seat::FamilyID, familyId)) ||
                EngineFailed(engine::PutShort(record, seat::MemberID, memberId)) ||
                EngineFailed(engine::PutShort(record, seat::TableID, tableId)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
        return true;
    });
}

bool CountTableAssignments(std::int16_t tableId, int& count) {
    count = 0;
    TableRecord seats;
    bool exists = false;
    if (!seats.openExisting(seat::Schema, exists)) {
        return false;
    }
    // Nothing is deleted here, so the search has to move on from the current row; starting over
    // would count the first row without end.
    return !exists || ForEachRowOf(seats, tableId, false, [&] {
        ++count;
        return true;
    });
}

bool ForEachRow(const TableRecord& source, std::int32_t& count,
                const std::function<bool()>& visit) {
    count = 0;
    return ForEachReadRecord(source, visit, &count);
}
