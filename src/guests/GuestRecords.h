// SPDX-License-Identifier: GPL-3.0-or-later
// The guest list's records: families (the Guest table), their members (the
// Names table), and the store operations the guest dialogs perform on them.
// Every engine result passes through EngineFailed; an operation stops at the
// first failure and reports it.
#pragma once

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace guest {
// The bits the guest dialog owns; the gifts dialog owns the two thank-you bits.
constexpr std::uint16_t ChoiceBits =
    GuestOfGroom | GuestOfBride | SendAnnouncement | InviteCeremony | InviteReception;
constexpr std::uint16_t ThanksBits = WeddingThanksSent | ShowerThanksSent;
} // namespace guest

// Member names are held (and shown) at most this long.
constexpr int MemberNameLimit = 25;
// The member ID of an entry added and deleted again without being stored.
constexpr std::int16_t DeletedUnstored = -30000;

// One member while the Family Members dialog is open. memberId > 0: the
// stored MemberID; 0: new, not stored yet; < 0: marked for deletion (a stored
// member by its negated ID, a new one by DeletedUnstored).
struct MemberEntry {
    QString name;
    bool isChild = false;
    bool hasRsvp = false;
    std::int16_t memberId = 0;

    bool isDeleted() const { return memberId < 0; }
    std::uint16_t flags() const;
};
using MemberList = std::vector<MemberEntry>;

// The number after the last "#" of a line made by ListFamilies.
std::int16_t FamilyIdOfLine(const QString& line);

// The Guest and Names tables as the guest dialog holds them for its life.
// The Guest record buffer is the working copy of the family on screen.
class GuestStore {
  public:
    GuestStore() = default;
    ~GuestStore();
    GuestStore(const GuestStore&) = delete;
    GuestStore& operator=(const GuestStore&) = delete;

    // Opens both tables, creating each (with its primary index) when it does
    // not exist. A table that cannot be opened shows "<Name> database is
    // corrupted." and stops there. True when both are open.
    bool OpenGuestTables();
    // Closes the record buffers, then the tables (also done on destruction).
    void close();

    // One line "FamilyName (#ID)" per family, in table order.
    QStringList ListFamilies();
    // Makes family id current and reads it into the Guest buffer.
    bool FindFamily(std::int16_t id);
    // Clears the Guest buffer and gives it a newly drawn family ID.
    bool NewFamily();
    // Stores the buffer with the three texts and the five choice bits (every
    // other bit and field as the buffer holds them): inserted when isNew,
    // otherwise over the current record.
    bool SaveFamily(const QString& lastName, const QString& address, const QString& phone,
                    std::uint16_t choiceBits, bool isNew);
    // Deletes the current family, the seat rows of its members, its seating
    // wishes and its members' replies, in one transaction. Its Names records
    // stay.
    bool DeleteFamily();
    // Adds a new family whole, in one transaction: draws its ID from the
    // GuestID counter (NewFamily), lets fill (when given) put what else the
    // family holds into the Guest buffer (gifts, notes, the inside text),
    // stores the members, numbered from 1, then the family record. On success
    // the family is the current one and the entries carry their numbers; on
    // failure none of it is stored, the drawn ID included, and the list is as
    // it was.
    bool addFamily(const QString& lastName, const QString& address, const QString& phone,
                   std::uint16_t choiceBits, MemberList& members,
                   const std::function<bool()>& fill = {});

    // The family's members in MemberID order, and the highest MemberID seen.
    bool LoadMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId);
    // Updates and inserts the live entries, then deletes the marked stored
    // members (and their seat rows and replies), all in one transaction. On success the
    // new entries carry their numbers and highestId the last one drawn; on
    // failure nothing has changed, in the table or in the arguments. A new
    // member whose number would pass 32767 is refused ("Argument is out of
    // range").
    bool SaveMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId);

    // The inside-envelope text of the Guest buffer.
    QString GetInside();
    bool PutInside(const QString& text);

    std::int16_t currentFamilyId();

    const TableRecord& guests() const { return m_guests; }
    const TableRecord& members() const { return m_names; }
    engine::TableHandle guestTable() const { return m_guests.table(); }
    engine::RecordHandle guestRecord() const { return m_guests.record(); }
    engine::TableHandle namesTable() const { return m_names.table(); }
    engine::RecordHandle namesRecord() const { return m_names.record(); }
    std::int32_t familyCount() const { return m_familyCount; }

  private:
    bool saveMembersSteps(std::int16_t familyId, MemberList& list, std::int16_t& highestId);

    TableRecord m_guests;
    TableRecord m_names;
    std::int32_t m_familyCount = 0;
};

// Deletes every Seating row of the family (memberId 0) or of one member, when
// the Seating table exists. True when nothing failed.
bool DeleteSeatRows(std::int16_t familyId, std::int16_t memberId);
