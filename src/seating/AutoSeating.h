// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic seating: places family members at the reception tables of the
// stored plan, within every table's seats, keeping families together and
// honouring the couple's wishes. The planner works on plain values (no
// table is read or written here); AutoSeatRecords.h loads its input and
// writes its result.
//
// Rules, heaviest first; a seating is better than another when it is better
// on the first rule on which they differ:
//   1. never more people at a table than its seats (a hard limit), and as
//      many of the people to place seated as the free seats allow;
//   2. as few keep-apart wishes broken as possible (two families kept apart
//      share no table);
//   3. as few family splits as possible (a family at k tables counts k - 1),
//      and every part of a split family that holds a child also holds an
//      adult of that family. Members left without a seat are no part: a
//      family seated at one table with others of it unseated is not split
//      (its unseated members count under rule 1 only), so when seats are
//      short, leaving single members out is better than splitting a family;
//   4. as few keep-together wishes broken as possible (two families kept
//      together share a table), then, when the bride's and the groom's
//      guests may not share a table, as few tables holding both as possible;
//   5. among equal seatings the earlier tables in number order are filled
//      first; the same input always gives the same seating.
//
// Weddings of up to 24 families to place and 16 tables are searched through
// whole by branch and bound from the constructed seating; larger ones get a
// constructed seating improved by moving families while that makes it
// better by the rules above, then by re-solving groups of two to four
// tables exactly together around each split family, broken wish or mixed
// table: the families seated only there are lifted and placed again by
// branch and bound over those tables' seats, which covers swapping
// families between the tables and moving one with a chain of displaced
// ones (a split family's two tables are also re-solved with two others);
// up to 200 families and 100 tables, the whole search follows with less
// work allowed while a split or a broken keep-apart wish is left. When
// more people are to be placed than there are seats, a split
// family may also give the seats of its smaller parts to people left
// without a seat (see GiveSplitSeatsToTheLeftOut).
//
// The branch and bound places families larger first, each at as few
// tables as it can (the tightest fit first), and prunes a placement once a
// bound on every seating below it is no better than the best found. The
// bound adds to what the placed families already cost: the people the
// room left cannot take; the splits still needed, by family (all of a
// family but the people that may yet go without a seat needs as many
// tables as the freest tables take) and by table (a table whose free seats
// no set of whole remaining families fills closely enough gets part of a
// family, and a split puts a family at two tables at most per split); the
// keep-together wishes already broken between placed families; the tables
// already holding both sides. Tables nobody sits at with the same seats
// are tried once. It first looks only for seatings better on the heavier
// rules (people, keep-apart, splits, children), then for the lighter ones.
// Every search is bounded by a count of placements tried, not by the
// clock, so the same input always gives the same seating. The constructed
// seating is never worse than the simple baseline's (GreedySeating).
//
// A note gives a reason that reads as forced only when a count proves that
// no seating seating as many people avoids it: a split "no table has n
// free seats" when no table had room, before the plan, for the family less
// the people that go without a seat in any case; a keep-apart wish broken
// for want of room ("there is no other table", "no other table had n free
// seats for the ... family") when the tables cannot be divided between the
// two families with room for each, and "every other table with room seats
// guests the ... family is to be kept apart from" when they cannot be
// divided without breaking a keep-apart wish with a guest who keeps a seat.
// A keep-together wish broken for want of room ("table n had m free seats,
// the ... family is k") is said so only when no table had room before the
// plan for both families unsplit, and both "already had their seats" only
// when neither has anyone else to seat. Otherwise a split is listed
// without a reason and a broken wish reads "no better seating was found".
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace autoseat {

// Whose guests a family is: the guest records' "Guests of:" choice.
enum class Side { None, Bride, Groom };

enum class WishKind : std::int16_t { Together = 1, Apart = 2 };

struct Member {
    std::int16_t id = 0;
    bool child = false;
    QString name; // shown in the preview
};

struct Family {
    std::int16_t id = 0;
    QString name;
    Side side = Side::None;
    // The members the planner is to seat, in MemberID order.
    std::vector<Member> toSeat;
    // The tables at which members of the family already sit and stay
    // (seats the planner keeps); they count for the wishes and the sides.
    std::vector<std::int16_t> seatedAt;
};

struct Table {
    std::int16_t id = 0;
    int seats = 0;
    // Seats already taken by people who stay where they are.
    int taken = 0;
};

struct Wish {
    std::int16_t first = 0;
    std::int16_t second = 0;
    WishKind kind = WishKind::Together;
};

struct Request {
    std::vector<Table> tables;
    std::vector<Family> families;
    std::vector<Wish> wishes;
    bool sidesMayShare = true;
};

// How good a seating is, by the rules in their order (lower is better).
struct Score {
    int unseated = 0;       // people to place left without a seat
    int apartBroken = 0;    // keep-apart wishes broken
    int splits = 0;         // extra tables of split families
    int childrenAlone = 0;  // parts of split families with children but no adult
    int togetherBroken = 0; // keep-together wishes broken
    int mixedTables = 0;    // tables holding both sides when they may not share

    auto operator<=>(const Score&) const = default;
};

struct Seat {
    std::int16_t familyId = 0;
    std::int16_t memberId = 0;
    std::int16_t tableId = 0;

    auto operator<=>(const Seat&) const = default;
};

struct TableUse {
    std::int16_t id = 0;
    int seats = 0;
    int used = 0; // after the plan: the seats kept plus those the plan gives
};

struct Plan {
    // The new seats, by table in number order, then by family and member.
    std::vector<Seat> seats;
    std::vector<TableUse> tables;
    // What could not be met, in plain words, one line each.
    QStringList problems;
    Score score;
};

// Seats the families' members at the tables. Wishes naming families that
// are not in the request, or one family twice, are left out.
Plan PlanSeating(const Request& request);

// The constructed seating PlanSeating starts its search from: families
// placed one by one, improved by moving families, kept unless the simple
// baseline does better. Its cost grows with the wedding, while the search
// after it is held to SearchBudget; the search never makes it worse by
// the rules above.
Plan ConstructedSeating(const Request& request);

// The placements PlanSeating's search may try after the constructed
// seating for this request.
long SearchBudget(const Request& request);

// The same request scored for a seating given as seats (tests and the
// benchmarks compare seatings with it).
Score ScoreSeating(const Request& request, const std::vector<Seat>& seats);

// The simple baseline: families largest first (then in family order), each
// at the first table in number order with room for it whole, else spread
// over the tables in number order as far as seats remain.
std::vector<Seat> GreedySeating(const Request& request);

} // namespace autoseat
