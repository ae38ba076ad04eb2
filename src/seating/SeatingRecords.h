// SPDX-License-Identifier: GPL-3.0-or-later
// The reception plan's records: the reception tables (the Tables table), the
// seat assignments (the Seating table), the six table types, the in-memory
// table list of the floor plan, and the store operations the seating
// dialogs and the seating list rely on.
//
// Every engine result passes through EngineFailed, except the answers that
// only mean "no (further) match" of a search: a member without a seat or a
// table without a stored row is the normal case and ends the search quietly.
// Saves that change several rows are one transaction: whole or not at all.
#pragma once

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Table types 1 to 6 and their names as the user sees them ("Round",
// "Oval", "Square", "Rectangular", "Octagon", "Other").
constexpr int TableTypeCount = 6;
// A stored type outside 1 to 6 (a damaged or restored file) counts as 1
// wherever a picture or a name is chosen for it.
int DrawnTableType(int type);
QString TableTypeName(int type);

// Tables' pictures are 32 by 32 pixels, centred on the pointer.
constexpr int TablePictureSize = 32;

// One reception table of the floor plan.
struct TableEntry {
    std::int16_t id = 0;
    std::int16_t type = 1;
    std::int16_t seats = 0;
    // A table just added has no place until it is put down; it is neither
    // drawn nor hit until then.
    bool placed = false;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;

    bool contains(int x, int y) const {
        return placed && left <= x && x < right && top <= y && y < bottom;
    }
    // Puts the picture's centre at (x, y).
    void placeAt(int x, int y);
};

// The floor plan's tables in load order followed by added tables, and the
// selected one.
class TableList {
  public:
    const std::vector<TableEntry>& entries() const { return m_entries; }
    int size() const { return static_cast<int>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    TableEntry& at(int index) { return m_entries[static_cast<size_t>(index)]; }
    const TableEntry& at(int index) const { return m_entries[static_cast<size_t>(index)]; }

    // The selected table's index, or -1 for none.
    int current() const { return m_current; }
    void setCurrent(int index) { m_current = index >= 0 && index < size() ? index : -1; }
    TableEntry* currentEntry() { return m_current >= 0 ? &at(m_current) : nullptr; }

    // The first table in list order whose rectangle holds the point (the
    // earlier of two overlapping tables wins), or -1.
    int hitTest(int x, int y) const;
    void append(const TableEntry& entry) { m_entries.push_back(entry); }
    // Removes the selected table. The new selection is the one before it,
    // the new first table when the first was removed, or none.
    void removeCurrent();
    void clear() {
        m_entries.clear();
        m_current = -1;
    }

  private:
    std::vector<TableEntry> m_entries;
    int m_current = -1;
};

// What LoadTables found.
enum class TablesState {
    Loaded,  // the stored plan (possibly with no rows)
    Missing, // no Tables table yet: an empty plan
    Damaged, // Tables exists but cannot be read: the box has been shown
};

// Fills the list (emptied first) from Tables. A missing table gives an
// empty plan without a word; one that exists but cannot be read shows the
// "database is corrupted" box and leaves the list empty.
TablesState LoadTables(TableList& list);

// Writes the list as the new content of Tables and removes the assignments
// of the tables in `deletedTables`, all in one transaction: on any failure
// the stored plan and the assignments stay as they were. An empty list
// removes the Tables table. True when everything was stored.
bool SaveTables(const TableList& list, const std::vector<std::int16_t>& deletedTables = {});

// Rewrites NumOfPeople of the stored table with that ID, if there is one.
// False only when an engine call failed.
bool UpdateTableSeats(std::int16_t tableId, std::int16_t seats);

// Opens Seating with a record buffer, creating it (with its primary index)
// when it does not exist. A table that cannot be opened shows the "database
// is corrupted" box. False on any failure; nothing is then open.
bool OpenSeatingTable(TableRecord& seats);

// Deletes every Seating row of the table. True when Seating does not exist
// or every row went; false when an engine call failed.
bool DeleteTableAssignments(std::int16_t tableId);
// The same for several tables, in one transaction.
bool DeleteAssignmentsOf(const std::vector<std::int16_t>& tableIds);

// The member's table in an open Seating table: true with `tableId` set, or
// true with it empty when the member has no seat; false on a failure.
bool FindAssignment(const TableRecord& seats, std::int16_t familyId, std::int16_t memberId,
                    std::optional<std::int16_t>& tableId);

// A seated member: (family ID, member ID).
using SeatedMember = std::pair<std::int16_t, std::int16_t>;

// Replaces the table's rows of the open Seating table with one row per
// member, in one transaction: a failure anywhere leaves every row as it was.
bool ReplaceTableAssignments(const TableRecord& seats, std::int16_t tableId,
                             const std::vector<SeatedMember>& members);

// How many Seating rows the table has (0 when Seating does not exist).
bool CountTableAssignments(std::int16_t tableId, int& count);

// Visits every row of an open table in its order, each read into the buffer
// first; `count` is the number of rows. False when an engine call failed or
// visit answered false.
bool ForEachRow(const TableRecord& source, std::int32_t& count, const std::function<bool()>& visit);

// One number for a family member, to look members up by.
constexpr quint32 MemberKey(std::int16_t familyId, std::int16_t memberId) {
    return (quint32(quint16(familyId)) << 16) | quint16(memberId);
}
