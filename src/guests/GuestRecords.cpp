// SPDX-License-Identifier: GPL-3.0-or-later
#include "guests/GuestRecords.h"

#include "store/Catalogue.h"
#include "store/Errors.h"
#include "store/Replies.h"
#include "store/Wishes.h"
#include "text/FieldText.h"

// Reads and writes families, their members and what hangs on them, such as seats. GuestStore keeps
// one record buffer and one current row for the Guest table: FindFamily or NewFamily sets them up,
// other calls change the buffer, and SaveFamily or DeleteFamily acts on the result. The member
// number in a list entry also says what to do with it: positive is stored, zero is new, negative
// is marked for deletion. Changes that touch several tables run in a transaction, and counts and
// caller lists follow only when it succeeds.
std::uint16_t MemberEntry::flags() const {
    return static_cast<std::uint16_t>((isChild ? names::MemberIsChild : 0) |
                                      (hasRsvp ? names::MemberHasRSVP : 0));
}

// Takes the number back out of a line made by ListFamilies. The last '#' is used because a name
// may contain one: "Smith #2 (#17)" leaves "17)" to parse. A line without '#' gives 0, which
// NewFamily never accepts as a family number.
std::int16_t FamilyIdOfLine(const QString& line) {
    const qsizetype hash = line.lastIndexOf(QLatin1Char('#'));
    if (hash < 0) {
        return 0;
    }
    return static_cast<std::int16_t>(ParseNumber(line.mid(hash + 1)));
}

// Deletes one member's seats, or the whole family's when memberId is 0. A seat table that does not
// exist counts as success, since there is nothing to remove. For a family with three seats the
// loop searches four times, and the last search, finding none, ends it.
bool DeleteSeatRows(std::int16_t familyId, std::int16_t memberId) {
    TableRecord seats;
    bool exists = false;
    if (!seats.openExisting(seat::Schema, exists)) {
        return false;
    }
    if (!exists) {
        return true;
    }
    // Each deletion makes the next row current, so the search starts over
    // from the key every time.
    for (;;) {
        bool found = false;
        const bool searched = memberId > 0 ? FindKey(seats, {familyId, memberId}, found)
                                           : FindKey(seats, {familyId}, found);
        if (!searched) {
            return false;
        }
        if (!found) {
            return seats.close();
        }
        if (EngineFailed(engine::DeleteCurrent(seats.table()))) {
            return false;
        }
    }
}

GuestStore::~GuestStore() {
    close();
}

// False means the store is not ready for use, even if the first table did open. A failed count is
// set to 0, so ListFamilies then returns nothing.
bool GuestStore::OpenGuestTables() {
    if (!m_guests.openOrCreate(guest::Schema)) {
        return false;
    }
    if (EngineFailed(engine::CountRecords(m_guests.table(), m_familyCount))) {
        m_familyCount = 0;
        return false;
    }
    return m_names.openOrCreate(names::Schema);
}

void GuestStore::close() {
    m_guests.close();
    m_names.close();
}

// Makes lines such as "Smith (#17)", the form FamilyIdOfLine depends on. The walk moves the
// table's current row and reuses the shared record, so a family must be found again before it is
// edited. A failed read ends the list early with the lines gathered so far.
QStringList GuestStore::ListFamilies() {
    QStringList lines;
    const engine::TableHandle table = m_guests.table();
    const engine::RecordHandle record = m_guests.record();
    if (m_familyCount <= 0 || EngineFailed(engine::GotoFirst(table))) {
        return lines;
    }
    lines.reserve(m_familyCount);
    // The list shows two fields of each family: only those are read.
    const QVector<engine::FieldNumber> shown{guest::FamilyName, guest::ID};
    for (std::int32_t i = 0; i < m_familyCount; ++i) {
        if (EngineFailed(engine::ReadFields(record, shown))) {
            break;
        }
        lines.append(FieldText(table, record, guest::FamilyName) + QStringLiteral(" (#") +
                     FieldText(table, record, guest::ID) + QLatin1Char(')'));
        engine::GotoNext(table);
    }
    return lines;
}

// The number goes into the shared buffer as the search value, so the buffer is overwritten even
// when no family is found. Only the final read fills it with the family's other fields.
bool GuestStore::FindFamily(std::int16_t id) {
    const engine::RecordHandle record = m_guests.record();
    return !EngineFailed(engine::PutShort(record, guest::ID, id)) &&
           !EngineFailed(
               engine::SearchField(m_guests.table(), record, guest::ID, engine::SearchFirst)) &&
           !EngineFailed(engine::ReadRecord(record));
}

// Clears the buffer first, so that no field of the previous family carries over into the new one.
// A number of 0 means none could be drawn. No row exists until SaveFamily is called with isNew
// set.
bool GuestStore::NewFamily() {
    const engine::RecordHandle record = m_guests.record();
    if (EngineFailed(engine::ClearRecord(record))) {
        return false;
    }
    const std::int16_t id = NextID(wedd::GuestID);
    return id != 0 && !EngineFailed(engine::PutShort(record, guest::ID, id));
}

bool GuestStore::SaveFamily(const QString& lastName, const QString& address, const QString& phone,
                            std::uint16_t choiceBits, bool isNew) {
    const engine::TableHandle table = m_guests.table();
    const engine::RecordHandle record = m_guests.record();
    // PutFieldText answers true on failure, so the first text that cannot be put ends the save.
    if (PutFieldText(table, record, guest::FamilyName, lastName) ||
        PutFieldText(table, record, guest::Address, address) ||
        PutFieldText(table, record, guest::Phone, phone)) {
        return false;
    }
    std::int16_t flags = 0;
    if (!GetShortOrZero(record, guest::Flags, flags)) {
        return false;
    }
    // Only the bits in ChoiceBits are replaced. An unticked choice is thereby cleared, while other
    // flags in the same field keep their stored values.
    const auto kept = static_cast<std::uint16_t>(flags) & ~guest::ChoiceBits;
    flags = static_cast<std::int16_t>(kept | (choiceBits & guest::ChoiceBits));
    if (EngineFailed(engine::PutShort(record, guest::Flags, flags))) {
        return false;
    }
    // An update rewrites the current row, so the store must still stand on the family being saved.
    if (!isNew) {
        return !EngineFailed(engine::UpdateRecord(record));
    }
    if (EngineFailed(engine::InsertRecord(record))) {
        return false;
    }
    // The table is not counted again after opening, so the total is raised here, and only once the
    // insert has succeeded.
    ++m_familyCount;
    return true;
}

std::int16_t GuestStore::currentFamilyId() {
    std::int16_t id = 0;
    if (EngineFailed(engine::GetShort(m_guests.record(), guest::ID, id))) {
        return 0;
    }
    return id;
}

// The number is taken before the row goes, because the later steps need it to find the family's
// seats, wishes and member details. If any step fails, the transaction fails as a whole and the
// count stays.
bool GuestStore::DeleteFamily() {
    const std::int16_t id = currentFamilyId();
    const bool deleted = RunInTransaction([&] {
        return !EngineFailed(engine::DeleteCurrent(m_guests.table())) && DeleteSeatRows(id, 0) &&
               DeleteFamilyWishes(id) && DeleteMemberDetails(id, 0);
    });
    if (deleted) {
        --m_familyCount;
    }
    return deleted;
}

// Stores a family and its members as one unit. The optional fill step runs after NewFamily has
// cleared the buffer and before SaveFamily inserts it, so fields it puts there are stored too.
bool GuestStore::addFamily(const QString& lastName, const QString& address, const QString& phone,
                           std::uint16_t choiceBits, MemberList& members,
                           const std::function<bool()>& fill) {
    const std::int32_t familyCount = m_familyCount;
    MemberList working = members;
    const bool added = RunInTransaction([&] {
        if (!NewFamily() || (fill && !fill())) {
            return false;
        }
        // A new family has no members yet, so numbering starts from 0: three new entries become 1,
        // 2 and 3.
        std::int16_t highest = 0;
        return saveMembersSteps(currentFamilyId(), working, highest) &&
               SaveFamily(lastName, address, phone, choiceBits, true);
    });
    if (!added) {
        // SaveFamily may have raised the count before the transaction failed. With 40 families it
        // could stand at 41, so the earlier value is put back.
        m_familyCount = familyCount;
        return false;
    }
    members = std::move(working);
    return true;
}

// Appends to the list without clearing it, so callers wanting just this family pass an empty one.
// highestId ends as the largest number seen: members 1, 4 and 2 give 4, and SaveMembers would
// number the next one 5.
bool GuestStore::LoadMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId) {
    highestId = 0;
    const engine::TableHandle table = m_names.table();
    const engine::RecordHandle record = m_names.record();
    return ForEachMatch(m_names, {familyId}, [&] {
        MemberEntry entry;
        std::int16_t flags = 0;
        if (EngineFailed(engine::ReadRecord(record)) ||
            EngineFailed(engine::GetShort(record, names::MemberID, entry.memberId))) {
            return false;
        }
        entry.name = LeftWhole(FieldText(table, record, names::Name), MemberNameLimit);
        if (!GetShortOrZero(record, names::Flags, flags)) {
            return false;
        }
        entry.isChild = (flags & names::MemberIsChild) != 0;
        entry.hasRsvp = (flags & names::MemberHasRSVP) != 0;
        if (entry.memberId > highestId) {
            highestId = entry.memberId;
        }
        list.push_back(entry);
        return true;
    });
}

// Must run inside a transaction, as a failure can leave earlier entries written. With highestId 3
// and entries 3, 0 and -2, it updates member 3, inserts the new one as 4 and deletes member 2.
// Entries marked for deletion stay in the list.
bool GuestStore::saveMembersSteps(std::int16_t familyId, MemberList& list,
                                  std::int16_t& highestId) {
    const engine::TableHandle table = m_names.table();
    const engine::RecordHandle record = m_names.record();
    // Pass 1: the live entries, updated in place or inserted with a new number.
    for (MemberEntry& entry : list) {
        if (entry.memberId < 0) {
            continue;
        }
        if (!SetKey(record, {familyId}) || PutFieldText(table, record, names::Name, entry.name) ||
            EngineFailed(
                engine::PutShort(record, names::Flags, static_cast<std::int16_t>(entry.flags())))) {
            return false;
        }
        if (entry.memberId > 0) {
            if (EngineFailed(engine::PutShort(record, names::MemberID, entry.memberId))) {
                return false;
            }
            // The search covers both key fields, family and member, and positions the table on
            // that row. The buffer still holds the new name and flags for the update to write.
            const engine::Result found = engine::SearchKey(table, record, 2, engine::SearchFirst);
            // A member whose row no longer exists is passed over, not inserted again.
            if (SearchEnded(found)) {
                continue;
            }
            if (EngineFailed(found) || EngineFailed(engine::UpdateRecord(record))) {
                return false;
            }
        } else {
            // Member numbers are 16-bit: past the last one the save is
            // refused rather than wrapping round to a negative number, which
            // would read as a member marked for deletion.
            if (highestId >= INT16_MAX) {
                EngineFailed(engine::ArgumentOutOfRange);
                return false;
            }
            ++highestId;
            // Recorded in the entry too, so that the next save of this list updates the row
            // instead of inserting it twice.
            entry.memberId = highestId;
            if (EngineFailed(engine::PutShort(record, names::MemberID, highestId)) ||
                EngineFailed(engine::InsertRecord(record))) {
                return false;
            }
        }
    }
    // Pass 2: the stored members marked for deletion, with their seats.
    for (const MemberEntry& entry : list) {
        // DeletedUnstored marks an entry removed before it was ever stored, so there is no row to
        // look for.
        if (entry.memberId >= 0 || entry.memberId == DeletedUnstored) {
            continue;
        }
        // The sign is only the mark, so -2 stands for stored member 2.
        const auto memberId = static_cast<std::int16_t>(-entry.memberId);
        if (!SetKey(record, {familyId, memberId})) {
            return false;
        }
        const engine::Result found = engine::SearchKey(table, record, 2, engine::SearchFirst);
        // A missing row is no failure here. The member's seats and details are still removed, and
        // saving the same list again succeeds.
        if (!SearchEnded(found) &&
            (EngineFailed(found) || EngineFailed(engine::DeleteCurrent(table)))) {
            return false;
        }
        if (!DeleteSeatRows(familyId, memberId) || !DeleteMemberDetails(familyId, memberId)) {
            return false;
        }
    }
    return true;
}

// The transaction around saveMembersSteps for a family that already has its number. highestId
// should be the value from LoadMembers, since a lower one could reuse a member number.
bool GuestStore::SaveMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId) {
    // Work on copies, so that a failed (rolled back) save leaves the caller's
    // list and numbering exactly as they were and can simply be tried again.
    MemberList working = list;
    std::int16_t highest = highestId;
    if (!RunInTransaction([&] { return saveMembersSteps(familyId, working, highest); })) {
        return false;
    }
    list = std::move(working);
    highestId = highest;
    return true;
}

// Reads from the record buffer, so text set by PutInside is seen before it is stored. A failed
// read looks the same as an empty text.
QString GuestStore::GetInside() {
    QString text;
    if (EngineFailed(engine::GetText(m_guests.record(), guest::Inside, 255, text))) {
        return {};
    }
    return text;
}

// Changes the buffer only. SaveFamily writes it to the table, and finding or starting another
// family before that discards it.
bool GuestStore::PutInside(const QString& text) {
    return !EngineFailed(engine::PutText(m_guests.record(), guest::Inside, text));
}
