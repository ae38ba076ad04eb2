// The guest list's records: families (the Guest table), their members (the
// Names table), and the store operations the guest dialogs perform on them.
// Every engine result passes through EngineFailed; an operation stops at the
// first failure and reports it.
#pragma once

#include "store/Engine.h"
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

// Reads a memo as text: at most its first NotesLimit characters, ending at
// the first zero. ok (optional) tells whether every engine call went through.
constexpr int NotesLimit = 2048;
QString ReadNotes(engine::RecordHandle record, engine::FieldNumber field, bool* ok = nullptr);
// Writes the text (followed by one zero byte) into the buffer's memo; the
// next insert or update of the record stores it. True on success.
bool WriteNotes(engine::RecordHandle record, engine::FieldNumber field, const QString& text);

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
    void Close();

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
    // Deletes the current family and the seat rows of its members. Its Names
    // records stay.
    bool DeleteFamily();

    // The family's members in MemberID order, and the highest MemberID seen.
    bool LoadMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId);
    // Updates and inserts the live entries, then deletes the marked stored
    // members (and their seat rows), all in one transaction. On success the
    // new entries carry their numbers and highestId the last one drawn; on
    // failure nothing has changed, in the table or in the arguments.
    bool SaveMembers(std::int16_t familyId, MemberList& list, std::int16_t& highestId);

    // The inside-envelope text of the Guest buffer.
    QString GetInside();
    bool PutInside(const QString& text);

    std::int16_t CurrentFamilyId();

    engine::TableHandle guestTable() const { return m_guestTable; }
    engine::RecordHandle guestRecord() const { return m_guestRecord; }
    engine::TableHandle namesTable() const { return m_namesTable; }
    engine::RecordHandle namesRecord() const { return m_namesRecord; }
    std::int32_t familyCount() const { return m_familyCount; }

  private:
    bool OpenOne(const QString& name, const QStringList& fields, const QStringList& types,
                 int keyFields, engine::TableHandle& table, engine::RecordHandle& record);
    bool SaveMembersSteps(std::int16_t familyId, MemberList& list, std::int16_t& highestId);

    engine::TableHandle m_guestTable = 0;
    engine::RecordHandle m_guestRecord = 0;
    engine::TableHandle m_namesTable = 0;
    engine::RecordHandle m_namesRecord = 0;
    std::int32_t m_familyCount = 0;
};

// Runs body inside one engine transaction: committed when body succeeds,
// rolled back when it fails (or when the commit fails). True when body
// succeeded and the commit held. Inside a running transaction body simply
// runs as part of it.
bool RunInTransaction(const std::function<bool()>& body);

// Deletes every Seating row of the family (memberId 0) or of one member, when
// the Seating table exists. True when nothing failed.
bool DeleteSeatRows(std::int16_t familyId, std::int16_t memberId);

// Gets a short integer field, a blank field counting as 0 (a new family's
// Flags are blank until it is first stored). False when an engine call failed.
bool GetShortOrZero(engine::RecordHandle record, engine::FieldNumber field, std::int16_t& value);

// True when a search's nonzero result only means "no (further) match".
bool SearchEnded(engine::Result code);
