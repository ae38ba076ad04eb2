// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SyntheticWedding.h"

#include "guests/GuestRecords.h"
#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "store/Replies.h"
#include "text/FieldText.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Fills the wedding's store with generated families, replies, tables and seats whose contents
// follow from running numbers instead of random ones, so the same size gives the same names,
// answers and seating pattern. MakeSyntheticWedding opens the tables and saves the menu first,
// then writes the rest in one transaction: MakeFamily adds a family, DetailsOf works out each
// member's reply, and AddTable and AddSeat put people at tables. One count structure runs through
// these steps, and its totals also serve as the numbers from which later tables and members are
// derived.
const char* const kLastNames[] = {
    "Abbott", "Baker",  "Carter",  "Dalton", "Ellis",     "Fischer",  "Garcia",   "Hughes",
    "Ingram", "Jensen", "Keller",  "Lopez",  "Murphy",    "Nakamura", "O'Brien",  "Patel",
    "Quinn",  "Romano", "Schultz", "Turner", "Underwood", "Vargas",   "Whitaker", "Young"};
const char* const kFirstNames[] = {"Alice", "Benjamin",  "Clara",  "Daniel", "Eleanor",   "Felix",
                                   "Grace", "Henry",     "Isabel", "Jacob",  "Katherine", "Liam",
                                   "Maya",  "Nathaniel", "Olivia", "Peter",  "Rosalind",  "Samuel"};
const char* const kStreets[] = {"Maple Street", "Oak Avenue", "Cedar Lane",    "Birch Road",
                                "Elm Court",    "Willow Way", "Chestnut Drive"};
const char* const kTowns[] = {"Springfield, IL 62701", "Portland, OR 97201", "Burlington, VT 05401",
                              "Madison, WI 53703", "Savannah, GA 31401"};
const char* const kGifts[] = {"Crystal vase",        "Toaster",  "Set of towels",
                              "Silver candlesticks", "Cookbook", "Picnic basket"};
const char* const kStores[] = {"Macy's", "Crate & Barrel", "Local gallery", "Online registry"};
const char* const kMeals[] = {"Beef tenderloin", "Grilled salmon", "Vegetarian risotto",
                              "Child's plate"};
const char* const kNeeds[] = {"nut allergy", "vegetarian, no eggs", "gluten free", "high chair",
                              "shellfish allergy"};

// Wraps the index around the list, whose length the compiler deduces: 26 in the 24 last names
// gives entry 2, Carter.
template <size_t N> const char* Pick(const char* const (&list)[N], int i) {
    return list[static_cast<size_t>(i) % N];
}

bool Failed(engine::Result code) {
    return EngineFailed(code);
}

// Writes a new table's id to `id` and inserts its row. `number` only sets position and type. The
// record is reused for each table, so it is cleared first, and the chain stops at the first call
// that fails.
bool AddTable(engine::RecordHandle record, int number, std::int16_t& id) {
    id = NextID(wedd::TableID);
    // Lays tables out ten to a row in eight rows, 48 apart: number 23 lands at x 164, y 116. From
    // number 80 on the positions repeat from the start.
    const auto x = static_cast<std::int16_t>(20 + (number % 10) * 48);
    const auto y = static_cast<std::int16_t>(20 + (number / 10 % 8) * 48);
    return !Failed(engine::ClearRecord(record)) &&
           !Failed(engine::PutShort(record, tables::ID, id)) &&
           !Failed(engine::PutShort(record, tables::X, x)) &&
           !Failed(engine::PutShort(record, tables::Y, y)) &&
           !Failed(engine::PutShort(record, tables::B, static_cast<std::int16_t>(y + 32))) &&
           !Failed(engine::PutShort(record, tables::R, static_cast<std::int16_t>(x + 32))) &&
           !Failed(
               engine::PutShort(record, tables::Type, static_cast<std::int16_t>(1 + number % 6))) &&
           !Failed(engine::PutShort(record, tables::NumOfPeople, 8)) &&
           !Failed(engine::InsertRecord(record));
}

bool AddSeat(engine::RecordHandle record, std::int16_t family, std::int16_t member,
             std::int16_t table) {
    return !Failed(engine::ClearRecord(record)) &&
           !Failed(engine::PutShort(record, seat::FamilyID, family)) &&
           !Failed(engine::PutShort(record, seat::MemberID, member)) &&
           !Failed(engine::PutShort(record, seat::TableID, table)) &&
           !Failed(engine::InsertRecord(record));
}

// Adds family number i and leaves its members in `members`, where the caller then reads their ids.
// The counts grow only once the store has taken the family.
bool MakeFamily(GuestStore& store, int i, SyntheticWeddingCounts& counts, MemberList& members) {
    const QString last = QString::fromUtf8(Pick(kLastNames, i));
    const QString first = QString::fromUtf8(Pick(kFirstNames, i * 7));
    QString address =
        QStringLiteral("Mr. and Mrs. %1 %2\r\n%3 %4\r\n%5")
            .arg(first, last)
            .arg(10 + i % 990)
            .arg(QString::fromUtf8(Pick(kStreets, i)), QString::fromUtf8(Pick(kTowns, i / 3)));
    // Zero padding keeps the length fixed: family 42 gets (555) 142-0042.
    const QString phone = QStringLiteral("(555) %1-%2")
                              .arg(100 + i % 900, 3, 10, QLatin1Char('0'))
                              .arg(i % 10000, 4, 10, QLatin1Char('0'));
    // Between 2 and 6 members, the first two adults and the rest children, so family 7 has 2
    // adults and 2 children. The inside line below relies on there being at least two.
    const int memberCount = 2 + i % 5;
    members.clear();
    for (int m = 0; m < memberCount; ++m) {
        MemberEntry entry;
        // Consecutive picks from 18 names, so up to six members of one family never share a first
        // name.
        entry.name = QString::fromUtf8(Pick(kFirstNames, i * 3 + m));
        entry.isChild = m >= 2;
        entry.hasRsvp = (i + m) % 3 != 0;
        members.push_back(entry);
    }
    std::uint16_t bits = (i % 2 ? guest::GuestOfGroom : guest::GuestOfBride) |
                         guest::InviteCeremony | guest::InviteReception;
    if (i % 4 == 0) {
        bits |= guest::SendAnnouncement;
    }
    // Returns true when each write went well. The results differ in sense: PutFieldText is taken
    // as failed when it is nonzero, hence the negations, while WriteNotes and PutInside are true
    // on success. Families with an odd number skip the shower fields. Days run from 1 to 28, which
    // exist in any month.
    const auto gifts = [&] {
        const engine::TableHandle t = store.guestTable();
        const engine::RecordHandle r = store.guestRecord();
        return !PutFieldText(t, r, guest::WeddingGift, QString::fromUtf8(Pick(kGifts, i))) &&
               !PutFieldText(t, r, guest::WeddingStore, QString::fromUtf8(Pick(kStores, i))) &&
               !PutFieldText(t, r, guest::WeddingDate, QStringLiteral("6/%1/93").arg(1 + i % 28)) &&
               (i % 2 != 0 ||
                (!PutFieldText(t, r, guest::ShowerGift, QString::fromUtf8(Pick(kGifts, i + 3))) &&
                 !PutFieldText(t, r, guest::ShowerStore, QString::fromUtf8(Pick(kStores, i + 1))) &&
                 !PutFieldText(t, r, guest::ShowerDate,
                               QStringLiteral("5/%1/93").arg(1 + i % 28)))) &&
               WriteNotes(r, guest::Notes,
                          QStringLiteral("Family %1 of the synthetic wedding.\r\nSeat near the "
                                         "%2 family if possible.")
                              .arg(i)
                              .arg(QString::fromUtf8(Pick(kLastNames, i + 5)))) &&
               store.PutInside(
                   QStringLiteral("%1 and %2 %3").arg(members[0].name, members[1].name, last));
    };
    if (!store.addFamily(last, address, phone, bits, members, gifts)) {
        return false;
    }
    counts.families++;
    counts.members += memberCount;
    return true;
}

// The details of the member with this number (counted over the whole
// wedding from 0), spread over the members by a multiplicative hash so that
// tables seated in turn get mixed meals and needs.
MemberDetails DetailsOf(int number, const Menu& menu, SyntheticWeddingCounts& counts) {
    // The product wraps at 32 bits and the shift, applied after it, drops the low 8. Member 1
    // gives 10368889: the last digit 9 means attending, and the digits above pick the second menu
    // entry.
    const std::uint32_t mix = static_cast<std::uint32_t>(number) * 2654435761u >> 8;
    MemberDetails details;
    // The last digit decides the answer: 0 declines, 1 has not replied, the others attend. Someone
    // who declines returns here without a meal or needs.
    if (mix % 10 == 0) {
        details.answer = reply::Declined;
        counts.declined++;
        return details;
    }
    details.answer = mix % 10 == 1 ? reply::NoReply : reply::Attending;
    counts.noReply += details.answer == reply::NoReply ? 1 : 0;
    // Uses the digits above the answer's, so meals don't follow the answers. About one member in
    // 17 is left without a choice. The menu must not be empty, since its size is the divisor.
    if (mix / 10 % 17 != 0) {
        details.mealId = menu[mix / 170 % menu.size()].id;
    }
    if (mix % 10 == 4) {
        details.needs = QString::fromUtf8(Pick(kNeeds, static_cast<int>(mix / 10 % 5)));
        counts.withNeeds++;
    }
    return details;
}

} // namespace

// Returns false as soon as a step fails. `counts` may be null; it stays untouched when the
// preparations fail, but after a failed transaction it holds what was counted up to that point.
bool MakeSyntheticWedding(const SyntheticWeddingSize& size, SyntheticWeddingCounts* counts) {
    SyntheticWeddingCounts made;
    GuestStore store;
    if (!store.OpenGuestTables()) {
        return false;
    }
    TableRecord seating;
    TableRecord tables;
    const bool seatAny = size.seatSome || size.seatAllAt > 0;
    // The variable `tables` does not get in the way of tables::Schema, because a name before :: is
    // looked up among namespaces and types only.
    if (seatAny && (!seating.openOrCreate(seat::Schema) || !tables.openOrCreate(tables::Schema))) {
        return false;
    }
    Menu menu;
    if (size.replies) {
        for (const char* meal : kMeals) {
            menu.push_back({0, QString::fromUtf8(meal)});
        }
        // Saved before any family is made because DetailsOf() takes meal ids from `menu`, whose
        // entries start with id 0.
        if (!SaveMenu(menu, {}) || !CreateDetailsTable()) {
            return false;
        }
    }
    const bool ok = RunInTransaction([&] {
        std::vector<std::int16_t> allAt;
        for (int t = 0; t < size.seatAllAt; ++t) {
            allAt.push_back(0);
            if (!AddTable(tables.record(), made.tables, allAt.back())) {
                return false;
            }
            made.tables++;
        }
        MemberList members;
        std::int16_t tableId = 0;
        int seatsLeft = 0;
        for (int i = 0; i < size.families; ++i) {
            // Taken before MakeFamily raises the total, so that a member's number counts over the
            // whole wedding.
            const int firstMember = made.members;
            if (!MakeFamily(store, i, made, members)) {
                return false;
            }
            const std::int16_t family = store.currentFamilyId();
            for (size_t m = 0; size.replies && m < members.size(); ++m) {
                const int number = firstMember + static_cast<int>(m);
                if (!SaveMemberDetails(family, members[m].memberId,
                                       DetailsOf(number, menu, made))) {
                    return false;
                }
            }
            if (!allAt.empty()) {
                for (size_t m = 0; m < members.size(); ++m) {
                    const size_t number = static_cast<size_t>(firstMember) + m;
                    // Deals members out in turn: with 3 tables, members 0 to 3 go to tables 0, 1,
                    // 2 and 0, so families are spread out. This mode takes precedence over
                    // seatSome.
                    if (!AddSeat(seating.record(), family, members[m].memberId,
                                 allAt[number % allAt.size()])) {
                        return false;
                    }
                    made.seated++;
                }
                continue;
            }
            // With seatSome, families 0, 3, 6 and so on stay without seats, so the wedding has
            // both seated and unseated guests.
            if (!size.seatSome || i % 3 == 0) {
                continue;
            }
            for (const MemberEntry& entry : members) {
                // A table is added only when someone needs a seat, so none stays empty. The rest
                // of a table carries over to the next family: families 1 and 2 take 7 seats, then
                // one of family 4 takes the eighth and the other five start a new table.
                if (seatsLeft == 0) {
                    if (!AddTable(tables.record(), made.tables, tableId)) {
                        return false;
                    }
                    made.tables++;
                    seatsLeft = 8;
                }
                if (!AddSeat(seating.record(), family, entry.memberId, tableId)) {
                    return false;
                }
                --seatsLeft;
                made.seated++;
            }
        }
        return true;
    });
    if (counts) {
        *counts = made;
    }
    return ok;
}
