// SPDX-License-Identifier: GPL-3.0-or-later
#include "seating/AutoSeating.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <numeric>
#include <optional>

namespace autoseat {

namespace {

// A family's people at one table: table index (tables in number order) and
// how many.
struct Part {
    int table = 0;
    int count = 0;
    bool operator==(const Part&) const = default;
};
using Parts = std::vector<Part>;

struct WishAt {
    int first = 0; // family indexes
    int second = 0;
    WishKind kind = WishKind::Together;
};

// The most free seats over ranges of tables, to find the first table in
// number order with room for n people in log time.
class RoomTree {
  public:
    void reset(int size) {
        m_size = 1;
        while (m_size < std::max(size, 1)) {
            m_size *= 2;
        }
        m_max.assign(static_cast<size_t>(2 * m_size), -1);
    }
    void set(int index, int value) {
        size_t node = static_cast<size_t>(index + m_size);
        if (m_max[node] == value) {
            return;
        }
        m_max[node] = value;
        // Up the tree only as far as a maximum changes: above a node whose
        // maximum stays, every one stays.
        for (node /= 2; node >= 1; node /= 2) {
            const int most = std::max(m_max[2 * node], m_max[2 * node + 1]);
            if (m_max[node] == most) {
                break;
            }
            m_max[node] = most;
        }
    }
    int value(int index) const { return m_max[static_cast<size_t>(index + m_size)]; }
    int top() const { return m_max[1]; }
    // The first index >= from whose value is at least n, or -1.
    int firstFrom(int from, int n) const { return find(1, 0, m_size, from, n); }
    // The first index holding the largest value, or -1 when all are below 1.
    int largest() const {
        if (m_max[1] < 1) {
            return -1;
        }
        return find(1, 0, m_size, 0, m_max[1]);
    }

  private:
    int find(size_t node, int low, int high, int from, int n) const {
        // The node covers indexes low up to but not including high. Ranges that end before from,
        // or whose maximum is too small, are dropped whole. With values 2, 5, 3, 6, from 2 and n
        // 4, the left half is dropped, index 2 fails with 3, and index 3 is returned.
        if (high <= from || m_max[node] < n) {
            return -1;
        }
        if (high - low == 1) {
            return low;
        }
        const int middle = (low + high) / 2;
        const int left = find(2 * node, low, middle, from, n);
        return left >= 0 ? left : find(2 * node + 1, middle, high, from, n);
    }

    int m_size = 1;
    std::vector<int> m_max;
};

// The families, tables and wishes by index, with one seating in progress and
// its score kept up to date as families are placed and lifted again.
class Seating {
  public:
    explicit Seating(const Request& request) : m_request(request) {
        m_tableIds.reserve(request.tables.size());
        std::vector<size_t> tableOrder(request.tables.size());
        std::iota(tableOrder.begin(), tableOrder.end(), size_t{0});
        std::stable_sort(tableOrder.begin(), tableOrder.end(), [&](size_t a, size_t b) {
            return request.tables[a].id < request.tables[b].id;
        });
        QHash<std::int16_t, int> tableIndex;
        tableIndex.reserve(static_cast<qsizetype>(request.tables.size()));
        for (const size_t t : tableOrder) {
            const Table& table = request.tables[t];
            if (tableIndex.contains(table.id)) {
                continue;
            }
            tableIndex.insert(table.id, static_cast<int>(m_tableIds.size()));
            m_tableIds.push_back(table.id);
            m_seats.push_back(table.seats);
            m_free.push_back(std::max(0, table.seats - table.taken));
        }
        const int tableCount = static_cast<int>(m_tableIds.size());
        m_totalFree = std::accumulate(m_free.begin(), m_free.end(), 0);

        std::vector<size_t> familyOrder(request.families.size());
        std::iota(familyOrder.begin(), familyOrder.end(), size_t{0});
        std::stable_sort(familyOrder.begin(), familyOrder.end(), [&](size_t a, size_t b) {
            return request.families[a].id < request.families[b].id;
        });
        QHash<std::int16_t, int> familyIndex;
        familyIndex.reserve(static_cast<qsizetype>(request.families.size()));
        for (const size_t f : familyOrder) {
            const Family& family = request.families[f];
            if (familyIndex.contains(family.id)) {
                continue;
            }
            familyIndex.insert(family.id, static_cast<int>(m_families.size()));
            m_families.push_back(&family);
            std::vector<int> fixed;
            for (const std::int16_t id : family.seatedAt) {
                const auto at = tableIndex.constFind(id);
                if (at != tableIndex.constEnd() &&
                    std::find(fixed.begin(), fixed.end(), *at) == fixed.end()) {
                    fixed.push_back(*at);
                }
            }
            std::sort(fixed.begin(), fixed.end());
            m_fixed.push_back(std::move(fixed));
            int adults = 0;
            for (const Member& member : family.toSeat) {
                adults += member.child ? 0 : 1;
            }
            m_adults.push_back(adults);
            m_toSeat.push_back(static_cast<int>(family.toSeat.size()));
            m_side.push_back(family.side);
        }
        const int familyCount = static_cast<int>(m_families.size());
        m_placed.assign(static_cast<size_t>(familyCount), {});
        m_wishesOf.assign(static_cast<size_t>(familyCount), {});
        m_at.assign(static_cast<size_t>(tableCount), {});

        // Each pair once (first family before second), in family order, so
        // that the order of the list makes no difference.
        std::vector<WishAt> wishes;
        for (const Wish& wish : request.wishes) {
            const auto a = familyIndex.constFind(wish.first);
            const auto b = familyIndex.constFind(wish.second);
            if (a == familyIndex.constEnd() || b == familyIndex.constEnd() || *a == *b ||
                (wish.kind != WishKind::Together && wish.kind != WishKind::Apart) ||
                !hasPeople(*a) || !hasPeople(*b)) {
                continue;
            }
            wishes.push_back({std::min(*a, *b), std::max(*a, *b), wish.kind});
        }
        std::sort(wishes.begin(), wishes.end(), [](const WishAt& x, const WishAt& y) {
            return std::tuple(x.first, x.second, x.kind) < std::tuple(y.first, y.second, y.kind);
        });
        for (const WishAt& wish : wishes) {
            if (!m_wishes.empty() && m_wishes.back().first == wish.first &&
                m_wishes.back().second == wish.second) {
                continue;
            }
            m_wishesOf[static_cast<size_t>(wish.first)].push_back(
                static_cast<int>(m_wishes.size()));
            m_wishesOf[static_cast<size_t>(wish.second)].push_back(
                static_cast<int>(m_wishes.size()));
            m_wishes.push_back(wish);
        }

        m_bride.assign(static_cast<size_t>(tableCount), 0);
        m_groom.assign(static_cast<size_t>(tableCount), 0);
        m_all.reset(tableCount);
        m_brideRoom.reset(tableCount);
        m_groomRoom.reset(tableCount);
        for (int f = 0; f < familyCount; ++f) {
            for (const int t : m_fixed[static_cast<size_t>(f)]) {
                addSide(f, t, 1);
            }
            m_score.unseated += toSeat(f);
        }
        for (int t = 0; t < tableCount; ++t) {
            refreshRoom(t);
        }
        m_broken.assign(m_wishes.size(), 0);
        for (size_t w = 0; w < m_wishes.size(); ++w) {
            m_broken[w] = isBroken(m_wishes[w]) ? 1 : 0;
            count(m_wishes[w], m_broken[w] ? 1 : 0);
        }
    }

    int familyCount() const { return static_cast<int>(m_families.size()); }
    int tableCount() const { return static_cast<int>(m_tableIds.size()); }
    const Family& family(int f) const { return *m_families[static_cast<size_t>(f)]; }
    int toSeat(int f) const { return m_toSeat[static_cast<size_t>(f)]; }
    int adults(int f) const { return m_adults[static_cast<size_t>(f)]; }
    std::int16_t tableId(int t) const { return m_tableIds[static_cast<size_t>(t)]; }
    int seats(int t) const { return m_seats[static_cast<size_t>(t)]; }
    int freeAt(int t) const { return m_free[static_cast<size_t>(t)]; }
    int totalFree() const { return m_totalFree; }
    int mostFree() const { return std::max(0, m_all.top()); }
    const Parts& placed(int f) const { return m_placed[static_cast<size_t>(f)]; }
    const std::vector<int>& fixedAt(int f) const { return m_fixed[static_cast<size_t>(f)]; }
    const std::vector<int>& wishesOf(int f) const { return m_wishesOf[static_cast<size_t>(f)]; }
    const std::vector<WishAt>& wishes() const { return m_wishes; }
    bool broken(int w) const { return m_broken[static_cast<size_t>(w)] != 0; }
    const std::vector<int>& familiesAt(int t) const { return m_at[static_cast<size_t>(t)]; }
    const Score& score() const { return m_score; }
    bool sidesMayShare() const { return m_request.sidesMayShare; }

    bool present(int f, int t) const {
        const Parts& parts = placed(f);
        return std::any_of(parts.begin(), parts.end(),
                           [t](const Part& p) { return p.table == t; }) ||
               std::binary_search(fixedAt(f).begin(), fixedAt(f).end(), t);
    }
    bool isFixedAt(int f, int t) const {
        return std::binary_search(fixedAt(f).begin(), fixedAt(f).end(), t);
    }
    // Every table at which the family has someone, kept or placed.
    std::vector<int> tablesOf(int f) const {
        std::vector<int> tables = fixedAt(f);
        for (const Part& part : placed(f)) {
            if (!isFixedAt(f, part.table)) {
                tables.push_back(part.table);
            }
        }
        return tables;
    }
    // An apart partner of f sits at table t.
    bool apartConflict(int f, int t) const {
        for (const int w : wishesOf(f)) {
            const WishAt& wish = m_wishes[static_cast<size_t>(w)];
            if (wish.kind == WishKind::Apart && present(partner(wish, f), t)) {
                return true;
            }
        }
        return false;
    }
    // The family has a keep-apart wish.
    bool keptApart(int f) const {
        for (const int w : wishesOf(f)) {
            if (m_wishes[static_cast<size_t>(w)].kind == WishKind::Apart) {
                return true;
            }
        }
        return false;
    }
    static int partner(const WishAt& wish, int f) {
        return wish.first == f ? wish.second : wish.first;
    }

    // The first table from `from` on with room for n, no apart partner of f,
    // and (sidesOnly) no guests of the other side.
    int firstRoom(int f, int n, int from, bool avoidApart, bool sidesOnly) const {
        const RoomTree& tree = sidesOnly && !sidesMayShare() ? roomFor(side(f)) : m_all;
        for (int t = tree.firstFrom(from, n); t >= 0; t = tree.firstFrom(t + 1, n)) {
            if (!avoidApart || !apartConflict(f, t)) {
                return t;
            }
        }
        return -1;
    }

    // The parts of family f spread over as few tables as possible: the
    // tables with the most free seats first (the earlier of equal ones),
    // those without an apart partner before the others. Seats as many of
    // its people as the free seats allow.
    Parts spread(int f) {
        // Family f must be lifted first, because all its people are handed out again. The room
        // tree serves as scratch space: tables used or held back are set to -1 and restored before
        // returning. Nothing is placed; the caller does that with the result.
        int left = toSeat(f);
        std::vector<int> conflicting;
        int conflictRoom = 0;
        for (const int w : wishesOf(f)) {
            const WishAt& wish = m_wishes[static_cast<size_t>(w)];
            if (wish.kind != WishKind::Apart) {
                continue;
            }
            for (const int t : tablesOf(partner(wish, f))) {
                // A table already at -1 was met through another partner; counting it again would
                // subtract its seats twice.
                if (m_all.value(t) >= 0) {
                    conflictRoom += freeAt(t);
                    conflicting.push_back(t);
                    m_all.set(t, -1);
                }
            }
        }
        // With 6 people, 10 free seats and 5 of them at tables with an apart partner, the clear
        // tables offer 5, so a conflicting table is needed as well.
        const bool clearIsEnough = m_totalFree - conflictRoom >= left;
        Parts parts;
        const auto take = [&] {
            // Taking the largest table each time keeps the number of parts small. For 7 people and
            // free seats 4, 5, 3 the parts are 5 at the second table and 2 at the first.
            for (int t = m_all.largest(); left > 0 && t >= 0; t = m_all.largest()) {
                const int count = std::min(left, freeAt(t));
                parts.push_back({t, count});
                left -= count;
                m_all.set(t, -1);
            }
        };
        take();
        // The conflicting tables come back for a second round, while the clear ones already used
        // stay at -1 so that none is taken twice.
        for (const int t : conflicting) {
            refreshRoom(t);
        }
        if (!clearIsEnough) {
            take();
        }
        for (const Part& part : parts) {
            refreshRoom(part.table);
        }
        return parts;
    }

    // `parts` is never the family's own placed(f), which this changes.
    void place(int f, const Parts& parts) {
        Parts& mine = m_placed[static_cast<size_t>(f)];
        Q_ASSERT(&parts != &mine);
        if (!mine.empty()) {
            unplace(f);
        }
        familyTerms(f, -1);
        // Into the family's own list, whose room is kept from one placing
        // to the next.
        mine.assign(parts.begin(), parts.end());
        std::sort(mine.begin(), mine.end(),
                  [](const Part& a, const Part& b) { return a.table < b.table; });
        mine.erase(
            std::remove_if(mine.begin(), mine.end(), [](const Part& p) { return p.count <= 0; }),
            mine.end());
        for (const Part& part : mine) {
            m_free[static_cast<size_t>(part.table)] -= part.count;
            m_totalFree -= part.count;
            m_at[static_cast<size_t>(part.table)].push_back(f);
            if (!isFixedAt(f, part.table)) {
                addSide(f, part.table, 1);
            }
            refreshRoom(part.table);
        }
        familyTerms(f, 1);
        refreshWishes(f);
    }

    // The mirror image of place: it gives the seats back and restores the score as it was without
    // these parts. For a family that is not placed it does nothing, so callers may lift without
    // asking first. Kept seats are not touched.
    void unplace(int f) {
        Parts& mine = m_placed[static_cast<size_t>(f)];
        if (mine.empty()) {
            return;
        }
        familyTerms(f, -1);
        for (const Part& part : mine) {
            m_free[static_cast<size_t>(part.table)] += part.count;
            m_totalFree += part.count;
            std::vector<int>& at = m_at[static_cast<size_t>(part.table)];
            at.erase(std::find(at.begin(), at.end(), f));
            if (!isFixedAt(f, part.table)) {
                addSide(f, part.table, -1);
            }
            refreshRoom(part.table);
        }
        mine.clear();
        familyTerms(f, 1);
        refreshWishes(f);
    }

    // Splits and parts with children but no adult, for the family as placed.
    std::pair<int, int> splitTerms(int f) const {
        const Parts& parts = placed(f);
        const std::vector<int>& fixed = fixedAt(f);
        int tables = static_cast<int>(fixed.size());
        int newParts = 0;
        for (const Part& part : parts) {
            if (!isFixedAt(f, part.table)) {
                ++tables;
                ++newParts;
            }
        }
        // Tables the family already kept are not held against the plan. Three new tables and none
        // kept give 2 splits; one kept table plus one new one gives 1; two kept tables with the
        // newcomers at one of them give 0.
        const int splits = std::max(0, tables - std::max<int>(1, static_cast<int>(fixed.size())));
        const int children = toSeat(f) - adults(f);
        int alone = 0;
        // Each part holds at least one person, so a new part that gets no adult holds children: 3
        // new parts and 2 adults leave 1 alone. Kept tables are not counted. A family with neither
        // adults to seat nor kept seats gets no penalty, as no seating could avoid it.
        if (children > 0 && (adults(f) > 0 || !fixed.empty())) {
            alone = std::max(0, newParts - adults(f));
        }
        return {splits, alone};
    }

    // The wish's state as the tables stand.
    bool isBroken(const WishAt& wish) const {
        // One common table is enough, even when a family is split: it meets a together wish and
        // breaks an apart wish. Kept and placed people count alike on both sides.
        bool share = false;
        for (const int t : fixedAt(wish.first)) {
            share = share || present(wish.second, t);
        }
        for (const Part& part : placed(wish.first)) {
            share = share || present(wish.second, part.table);
        }
        return wish.kind == WishKind::Apart ? share : !share;
    }
    // The first table both families of a wish share, or -1.
    int sharedTable(const WishAt& wish) const {
        std::vector<int> tables = tablesOf(wish.first);
        // Placed tables were appended after the kept ones, so the list needs sorting before its
        // first match is the lowest table.
        std::sort(tables.begin(), tables.end());
        for (const int t : tables) {
            if (present(wish.second, t)) {
                return t;
            }
        }
        return -1;
    }
    bool mixed(int t) const {
        return m_bride[static_cast<size_t>(t)] > 0 && m_groom[static_cast<size_t>(t)] > 0;
    }

  private:
    Side side(int f) const { return m_side[static_cast<size_t>(f)]; }
    bool hasPeople(int f) const { return toSeat(f) > 0 || !fixedAt(f).empty(); }

    const RoomTree& roomFor(Side side) const {
        return side == Side::Bride ? m_brideRoom : side == Side::Groom ? m_groomRoom : m_all;
    }

    void refreshRoom(int t) {
        const int room = freeAt(t);
        m_all.set(t, room);
        // A table with a guest of the other side gets -1 in a side's tree, so a search there
        // passes over it even when it has free seats.
        if (!sidesMayShare()) {
            m_brideRoom.set(t, m_groom[static_cast<size_t>(t)] > 0 ? -1 : room);
            m_groomRoom.set(t, m_bride[static_cast<size_t>(t)] > 0 ? -1 : room);
        }
    }

    // Counts the family's side at the table; the caller refreshes the
    // table's room.
    void addSide(int f, int t, int delta) {
        const Side side = this->side(f);
        if (side == Side::None) {
            return;
        }
        const bool before = mixed(t);
        (side == Side::Bride ? m_bride : m_groom)[static_cast<size_t>(t)] += delta;
        const bool after = mixed(t);
        if (!sidesMayShare() && before != after) {
            m_score.mixedTables += after ? 1 : -1;
        }
    }

    // Adds (sign 1) or takes away (-1) what the family itself adds to the
    // score: its unseated people, splits and children without an adult.
    void familyTerms(int f, int sign) {
        int seated = 0;
        for (const Part& part : placed(f)) {
            seated += part.count;
        }
        const auto [splits, alone] = splitTerms(f);
        m_score.unseated += sign * (toSeat(f) - seated);
        m_score.splits += sign * splits;
        m_score.childrenAlone += sign * alone;
    }

    // Broken wishes of the two kinds are counted apart; delta is 1, 0 or -1.
    void count(const WishAt& wish, int delta) {
        (wish.kind == WishKind::Apart ? m_score.apartBroken : m_score.togetherBroken) += delta;
    }

    void refreshWishes(int f) {
        for (const int w : wishesOf(f)) {
            const WishAt& wish = m_wishes[static_cast<size_t>(w)];
            const char now = isBroken(wish) ? 1 : 0;
            char& was = m_broken[static_cast<size_t>(w)];
            // Only a change of state moves the count, which makes repeated calls harmless.
            if (now != was) {
                count(wish, now - was);
                was = now;
            }
        }
    }

    const Request& m_request;
    std::vector<std::int16_t> m_tableIds;
    std::vector<int> m_seats;
    std::vector<int> m_free;
    int m_totalFree = 0;
    std::vector<const Family*> m_families;
    std::vector<std::vector<int>> m_fixed;
    std::vector<int> m_adults;
    // Of every family, kept beside each other for the placing's many looks.
    std::vector<int> m_toSeat;
    std::vector<Side> m_side;
    std::vector<Parts> m_placed;
    // Families placed at each table by this plan. Families that merely keep seats there are not
    // listed, so MakeRoomBeside cannot pick them for a move.
    std::vector<std::vector<int>> m_at;
    std::vector<WishAt> m_wishes;
    std::vector<std::vector<int>> m_wishesOf;
    // The last counted state of each wish, needed to tell whether the score has to change.
    std::vector<char> m_broken;
    // The number of families of the side at the table, not of people; a family counts once whether
    // it keeps seats there, is placed there, or both.
    std::vector<int> m_bride;
    std::vector<int> m_groom;
    RoomTree m_all;
    RoomTree m_brideRoom;
    RoomTree m_groomRoom;
    Score m_score;
};

// Families joined by keep-together wishes, placed one group after another:
// larger groups first, and within a group larger families first.
std::vector<int> PlacingOrder(const Seating& s, std::vector<int>& groupOf) {
    // Returns the families that have people to place and fills groupOf for all families. Group
    // numbers are the lowest family index in the group, so they do not depend on the order of the
    // wishes.
    const int n = s.familyCount();
    std::vector<int> root(static_cast<size_t>(n));
    std::iota(root.begin(), root.end(), 0);
    const auto find = [&](int f) {
        while (root[static_cast<size_t>(f)] != f) {
            // Shortens the path on the way up by pointing each visited family at its grandparent,
            // which keeps later lookups quick.
            f = root[static_cast<size_t>(f)] =
                root[static_cast<size_t>(root[static_cast<size_t>(f)])];
        }
        return f;
    };
    for (const WishAt& wish : s.wishes()) {
        if (wish.kind == WishKind::Together) {
            const int a = find(wish.first);
            const int b = find(wish.second);
            // The smaller index becomes the root. If A wishes to sit with B and B with C, all
            // three share the root of A, although A and C have no wish between them.
            root[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    std::vector<int> groupSize(static_cast<size_t>(n), 0);
    groupOf.assign(static_cast<size_t>(n), 0);
    for (int f = 0; f < n; ++f) {
        groupOf[static_cast<size_t>(f)] = find(f);
        // Counts people still to be seated, so relatives who keep their seats do not push a group
        // forward.
        groupSize[static_cast<size_t>(find(f))] += s.toSeat(f);
    }
    std::vector<int> order;
    for (int f = 0; f < n; ++f) {
        if (s.toSeat(f) > 0) {
            order.push_back(f);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Comparing groups before families keeps a group in one run. Groups of 9 and 6 people come
        // in that order even when the largest single family belongs to the group of 6.
        const int ga = groupOf[static_cast<size_t>(a)];
        const int gb = groupOf[static_cast<size_t>(b)];
        if (ga != gb) {
            const int sa = groupSize[static_cast<size_t>(ga)];
            const int sb = groupSize[static_cast<size_t>(gb)];
            return sa != sb ? sa > sb : ga < gb;
        }
        return s.toSeat(a) != s.toSeat(b) ? s.toSeat(a) > s.toSeat(b) : a < b;
    });
    return order;
}

// The tables worth trying for a family placed whole.
std::vector<int> WholeCandidates(const Seating& s, int f, int groupLeft) {
    const int n = s.toSeat(f);
    std::vector<int> tables;
    tables.reserve(8);
    const auto add = [&](int t) {
        if (t >= 0 && s.freeAt(t) >= n &&
            std::find(tables.begin(), tables.end(), t) == tables.end()) {
            tables.push_back(t);
        }
    };
    for (const int w : s.wishesOf(f)) {
        const WishAt& wish = s.wishes()[static_cast<size_t>(w)];
        if (wish.kind == WishKind::Together) {
            for (const int t : s.tablesOf(Seating::partner(wish, f))) {
                add(t);
            }
        }
    }
    // A look that cannot find another table than the one before it is
    // left out: the side matters only when sides may not share and the
    // family has one, keep-apart wishes only when the family has some.
    const bool sideMatters = !s.sidesMayShare() && s.family(f).side != Side::None;
    const bool keptApart = s.keptApart(f);
    if (groupLeft > n) {
        if (sideMatters) {
            add(s.firstRoom(f, groupLeft, 0, true, true));
        }
        add(s.firstRoom(f, groupLeft, 0, true, false));
    }
    if (sideMatters) {
        add(s.firstRoom(f, n, 0, true, true));
    }
    add(s.firstRoom(f, n, 0, true, false));
    if (keptApart) {
        add(s.firstRoom(f, n, 0, false, false));
    }
    for (const int t : s.fixedAt(f)) {
        add(t);
    }
    return tables;
}

// Tries each candidate placement of family f (lifted first) and keeps the
// best; `current` (when given) is kept on a tie. Returns whether the score
// became better than `before`.
bool PlaceBest(Seating& s, int f, int groupLeft, const std::optional<Parts>& current) {
    const Score before = s.score();
    s.unplace(f);
    std::vector<Parts> options;
    options.reserve(8);
    if (current) {
        options.push_back(*current);
    }
    // Split only when no table has room for the family whole, or when every
    // table with room holds someone it is to be kept apart from.
    bool spread = true;
    for (const int t : WholeCandidates(s, f, groupLeft)) {
        options.push_back({{t, s.toSeat(f)}});
        spread = spread && s.apartConflict(f, t);
    }
    if (spread) {
        options.push_back(s.spread(f));
    }
    std::optional<Score> best;
    size_t bestIndex = 0;
    size_t first = 0;
    if (current && options.size() > 1) {
        // The family where it was scores as before; another option has to
        // beat that, so one placing it there again is not tried.
        best = before;
        first = 1;
    }
    for (size_t i = first; options.size() > 1 && i < options.size(); ++i) {
        if (current && options[i] == options[0]) {
            continue;
        }
        s.place(f, options[i]);
        if (!best || s.score() < *best) {
            best = s.score();
            bestIndex = i;
        }
        s.unplace(f);
    }
    s.place(f, options[bestIndex]);
    return s.score() < before;
}

// Makes room for family f at a table of a keep-together partner by moving
// one family placed there to another table, when that makes the seating
// better.
bool MakeRoomBeside(Seating& s, int f) {
    const int n = s.toSeat(f);
    // Copies, here and for the other family, because lifting clears the stored parts and a failed
    // try has to put them back.
    const Parts mine = s.placed(f);
    for (const int w : s.wishesOf(f)) {
        const WishAt& wish = s.wishes()[static_cast<size_t>(w)];
        if (wish.kind != WishKind::Together || !s.broken(w)) {
            continue;
        }
        for (const int t : s.tablesOf(Seating::partner(wish, f))) {
            // A copy as well, since placing and lifting change the table's own list during the
            // loop.
            const std::vector<int> there = s.familiesAt(t);
            int tried = 0;
            for (const int g : there) {
                // At most eight families are tried per table, to limit the work at large tables.
                // Family f and the partner are passed over without using up a try.
                if (g == f || g == Seating::partner(wish, f) || ++tried > 8) {
                    continue;
                }
                const Parts theirs = s.placed(g);
                const Score before = s.score();
                s.unplace(f);
                s.unplace(g);
                // Even without this neighbour the family would not fit whole, so both go back
                // before the next one is tried.
                if (s.freeAt(t) < n) {
                    s.place(g, theirs);
                    s.place(f, mine);
                    continue;
                }
                s.place(f, {{t, n}});
                // Family f is seated first, so the neighbour is fitted into what is left. It
                // prefers a table without its own apart partners and is spread over several when
                // none has room.
                const int away = s.firstRoom(g, s.toSeat(g), 0, true, false);
                s.place(g, away >= 0 ? Parts{{away, s.toSeat(g)}} : s.spread(g));
                // Success leaves both families in their new places; otherwise the lines below
                // restore the old ones, and with them the old score.
                if (s.score() < before) {
                    return true;
                }
                s.unplace(f);
                s.unplace(g);
                s.place(g, theirs);
                s.place(f, mine);
            }
        }
    }
    return false;
}

bool InTrouble(const Seating& s, int f) {
    for (const int w : s.wishesOf(f)) {
        if (s.broken(w)) {
            return true;
        }
    }
    // A family at one table at most, none of it kept elsewhere, is neither
    // split nor has children away from its adults.
    if (!s.fixedAt(f).empty() || s.placed(f).size() > 1) {
        const auto [splits, alone] = s.splitTerms(f);
        if (splits > 0 || alone > 0) {
            return true;
        }
    }
    if (!s.sidesMayShare()) {
        for (const Part& part : s.placed(f)) {
            if (s.mixed(part.table)) {
                return true;
            }
        }
    }
    return false;
}

// The part of the score that only grows as more families are placed.
// The people of families not placed yet count as unseated until they are,
// so they are left out of the bound.
auto Floor(const Score& score, int notPlacedYet = 0) {
    // Broken together wishes are left out because they can still be mended when the partner is
    // placed later. Tuples compare from the left, so one unseated person outweighs any number of
    // splits.
    return std::tuple(score.unseated - notPlacedYet, score.apartBroken, score.splits,
                      score.childrenAlone);
}

// Every way to seat m people at exactly k of the given tables (in number
// order), one or more at each, earlier tables first. Of tables nobody sits
// at with the same seats only the first ones are used: any other gives a
// seating as good by the rules.
void PartsOver(const Seating& s, const std::vector<int>& tables, int m, int k,
               std::vector<Parts>& out) {
    out.clear();
    std::vector<int> twin(tables.size(), -1); // the earlier empty table alike, by position
    for (size_t i = 0; i < tables.size(); ++i) {
        const int t = tables[i];
        if (s.freeAt(t) != s.seats(t)) {
            continue;
        }
        for (size_t j = i; j-- > 0;) {
            if (s.freeAt(tables[j]) == s.seats(tables[j]) && s.seats(tables[j]) == s.seats(t)) {
                twin[i] = static_cast<int>(j);
                break;
            }
        }
    }
    std::vector<char> used(tables.size(), 0);
    Parts parts;
    const std::function<void(size_t, int, int)> walk = [&](size_t from, int left, int partsLeft) {
        if (partsLeft == 0) {
            if (left == 0) {
                out.push_back(parts);
            }
            return;
        }
        for (size_t i = from; i < tables.size(); ++i) {
            const int room = s.freeAt(tables[i]);
            if (room == 0 || (twin[i] >= 0 && !used[static_cast<size_t>(twin[i])])) {
                continue;
            }
            used[i] = 1;
            for (int take = std::min(room, left - (partsLeft - 1)); take >= 1; --take) {
                if (partsLeft == 1 && take != left) {
                    continue;
                }
                parts.push_back({tables[i], take});
                walk(i + 1, left - take, partsLeft - 1);
                parts.pop_back();
            }
            used[i] = 0;
        }
    };
    walk(0, m, k);
    if (k == 1) {
        // The tightest fit first: tables filled closely leave the others
        // room for the families still to place.
        std::stable_sort(out.begin(), out.end(), [&](const Parts& a, const Parts& b) {
            return s.freeAt(a.front().table) < s.freeAt(b.front().table);
        });
    }
}

// The fewest further family splits with which the families from position
// `from` on can be seated at the given tables, for a seating that leaves
// at most `allowed` more people without a seat (one leaving more is worse
// anyway); a large number when there is no such seating. Two bounds, each
// holding for every seating:
// - each family alone: all of it but the people allowed out take as many
//   tables as the tables with the most free seats need to hold them;
// - the tables' free seats: the seats that may stay empty are the room
//   less the people still to seat; a table with more free seats than that,
//   which no set of whole remaining families fills closely enough, gets part
//   of a family; a family split into k parts is part of at most k tables for
//   k - 1 splits (two tables per split at most), and a family with people
//   left out covers one table without a split.
// Families kept at two or more tables may be at all of them unsplit, so
// they get no bound, nor, while one remains, the tables.
int SplitsStillNeeded(const Seating& s, const std::vector<int>& tables,
                      const std::vector<int>& families, size_t from, int allowed) {
    if (allowed < 0) {
        return 1 << 20;
    }
    int room = 0;
    int mostFree = 0;
    for (const int t : tables) {
        room += s.freeAt(t);
        mostFree = std::max(mostFree, s.freeAt(t));
    }
    int people = 0;
    for (size_t i = from; i < families.size(); ++i) {
        people += s.toSeat(families[i]);
    }
    const int slack = room - (people - allowed);
    if (slack < 0) {
        return 1 << 20;
    }
    // top[k]: the free seats of the k freest tables, for k up to 12.
    std::array<int, 13> top{};
    size_t tops = 1;
    if (mostFree < 64) {
        std::array<int, 64> byFree{};
        for (const int t : tables) {
            ++byFree[static_cast<size_t>(s.freeAt(t))];
        }
        for (int f = mostFree; f > 0 && tops < top.size(); --f) {
            for (int c = 0; c < byFree[static_cast<size_t>(f)] && tops < top.size(); ++c, ++tops) {
                top[tops] = top[tops - 1] + f;
            }
        }
    } else {
        std::vector<int> frees;
        for (const int t : tables) {
            frees.push_back(s.freeAt(t));
        }
        std::sort(frees.begin(), frees.end(), std::greater<>());
        for (size_t i = 0; i < frees.size() && frees[i] > 0 && tops < top.size(); ++i, ++tops) {
            top[tops] = top[tops - 1] + frees[i];
        }
    }
    int alone = 0;
    bool keptTwice = false;
    std::bitset<256> sums;
    sums.set(0);
    for (size_t i = from; i < families.size(); ++i) {
        const int f = families[i];
        const int n = s.toSeat(f);
        if (s.fixedAt(f).size() > 1) {
            keptTwice = true;
            continue;
        }
        const int need = n - allowed;
        if (need > 0) {
            size_t k = 1;
            while (k + 1 < tops && top[k] < need) {
                ++k;
            }
            alone += static_cast<int>(k) - 1;
        }
        if (n < 256) {
            sums |= sums << static_cast<size_t>(n);
        }
    }
    if (keptTwice) {
        return alone;
    }
    int bad = 0;
    for (const int t : tables) {
        const int f = s.freeAt(t);
        if (f <= slack || f >= 256) {
            continue;
        }
        bool filled = false;
        for (int sum = f - slack; sum <= f && !filled; ++sum) {
            filled = sums.test(static_cast<size_t>(sum));
        }
        bad += filled ? 0 : 1;
    }
    return std::max(alone, std::max(0, bad - allowed + 1) / 2);
}

// The whole score by the rules in their order, as a tuple.
auto Full(const Score& score) {
    return std::tuple(score.unseated, score.apartBroken, score.splits, score.childrenAlone,
                      score.togetherBroken, score.mixedTables);
}

// A bound on the score of every seating below a placement, by the rules in
// their order: Floor() with the people the tables' room cannot take, the
// further splits the families from `from` on need at least, the
// keep-together wishes broken between families already placed (or not
// searched), which stay broken, and the tables holding both sides, which
// stay so. depthOf: each family's position in `families`, -1 for those not
// searched.
auto Bound(const Seating& s, const std::vector<int>& tables, const std::vector<int>& families,
           const std::vector<int>& depthOf, size_t from, int notPlacedYet, const Score& best) {
    const auto floor = Floor(s.score(), notPlacedYet);
    const int allowed = best.unseated - std::get<0>(floor);
    // The people still to place that the tables' room cannot take.
    int room = 0;
    for (const int t : tables) {
        room += s.freeAt(t);
    }
    int pendingBroken = 0;
    const auto pending = [&](int f) {
        return depthOf[static_cast<size_t>(f)] >= static_cast<int>(from);
    };
    for (size_t i = from; i < families.size(); ++i) {
        const int f = families[i];
        for (const int w : s.wishesOf(f)) {
            const WishAt& wish = s.wishes()[static_cast<size_t>(w)];
            const int partner = Seating::partner(wish, f);
            if (wish.kind == WishKind::Together && s.broken(w) &&
                !(pending(partner) &&
                  depthOf[static_cast<size_t>(partner)] < static_cast<int>(i))) {
                ++pendingBroken;
            }
        }
    }
    auto bound = std::tuple(std::get<0>(floor) + std::max(0, notPlacedYet - room),
                            std::get<1>(floor), std::get<2>(floor), std::get<3>(floor),
                            s.score().togetherBroken - pendingBroken, s.score().mixedTables);
    if (bound >= Full(best)) {
        return bound;
    }
    std::get<2>(bound) += SplitsStillNeeded(s, tables, families, from, allowed);
    return bound;
}

// Whether a bound leaves room for a better seating: below the best's floor
// on the heavier rules, or (equalToo) below the best on the whole score.
template <typename Floored>
bool WithinFloor(const Floored& floor, const Score& best, bool equalToo) {
    return equalToo ? floor <= Floor(best) : floor < Floor(best);
}
template <typename Bounded> bool Within(const Bounded& bound, const Score& best, bool equalToo) {
    if (equalToo) {
        return bound < Full(best);
    }
    return std::tuple(std::get<0>(bound), std::get<1>(bound), std::get<2>(bound),
                      std::get<3>(bound)) < Floor(best);
}

// Searches every seating of small weddings, starting from the best one
// known; gives up (keeping the best found) after `budget` placements.
class Search {
  public:
    Search(Seating& s, std::vector<int> order, long budget)
        : m_s(s), m_order(std::move(order)), m_budget(budget) {
        m_tables.resize(static_cast<size_t>(s.tableCount()));
        std::iota(m_tables.begin(), m_tables.end(), 0);
        m_best = s.score();
        for (int f = 0; f < s.familyCount(); ++f) {
            m_bestParts.push_back(s.placed(f));
        }
    }

    void run() {
        if (m_order.empty()) {
            return; // everyone already has a seat: nothing to search
        }
        for (const int f : m_order) {
            m_s.unplace(f);
        }
        m_depthOf.assign(static_cast<size_t>(m_s.familyCount()), -1);
        for (size_t d = 0; d < m_order.size(); ++d) {
            m_depthOf[static_cast<size_t>(m_order[d])] = static_cast<int>(d);
        }
        // m_after[d]: the people of the families after depth d.
        m_after.assign(m_order.size(), 0);
        for (size_t d = m_order.size(); d-- > 1;) {
            m_after[d - 1] = m_after[d] + m_s.toSeat(m_order[d]);
        }
        m_overfull = m_s.totalFree() < m_after[0] + (m_order.empty() ? 0 : m_s.toSeat(m_order[0]));
        // First only seatings better on the heavier rules, then, with the
        // work left, those level on them too.
        const long all = m_budget;
        m_budget = all / 4 * 3;
        walk(0);
        m_budget = all / 4;
        m_equalToo = true;
        walk(0);
        for (const int f : m_order) {
            m_s.unplace(f);
        }
        for (const int f : m_order) {
            m_s.place(f, m_bestParts[static_cast<size_t>(f)]);
        }
    }

  private:
    void walk(size_t depth) {
        if (m_budget <= 0) {
            return;
        }
        if (depth == m_order.size()) {
            if (m_s.score() < m_best) {
                m_best = m_s.score();
                for (const int f : m_order) {
                    m_bestParts[static_cast<size_t>(f)] = m_s.placed(f);
                }
            }
            return;
        }
        const int f = m_order[depth];
        // As many of the family as the seats allow first; fewer only when
        // more people than seats are to be placed (whoever stays without a
        // seat may be this family). Fewer tables first: once the bound with
        // k - 1 more splits is above the best, more tables cannot do better.
        const int most = std::min(m_s.toSeat(f), m_s.totalFree());
        // Leaving out more people than the best seating leaves out cannot
        // do better.
        const int outSoFar = m_s.score().unseated - m_after[depth] - m_s.toSeat(f);
        const int least =
            m_overfull ? std::max(0, m_s.toSeat(f) - (m_best.unseated - outSoFar)) : most;
        std::vector<Parts> choices;
        // Fewer tables first, and for each number of tables as many of the
        // family as fit; leaving all of it out after seating it at one
        // table. Once the floor with k - 1 more splits is above the best,
        // more tables cannot do better.
        for (int k = most == 0 ? 0 : 1; k <= most; ++k) {
            auto floor = Floor(m_s.score(), m_after[depth] + most);
            std::get<2>(floor) += std::max(0, k - 1);
            if (!WithinFloor(floor, m_best, m_equalToo)) {
                break;
            }
            for (int m = most; m >= std::max(least, k); --m) {
                PartsOver(m_s, m_tables, m, k, choices);
                for (const Parts& parts : choices) {
                    if (--m_budget <= 0) {
                        return;
                    }
                    m_s.place(f, parts);
                    if (Within(Bound(m_s, m_tables, m_order, m_depthOf, depth + 1, m_after[depth],
                                     m_best),
                               m_best, m_equalToo)) {
                        walk(depth + 1);
                    }
                    m_s.unplace(f);
                }
            }
            if (k == 1 && least == 0) {
                if (--m_budget <= 0) {
                    return;
                }
                if (Within(
                        Bound(m_s, m_tables, m_order, m_depthOf, depth + 1, m_after[depth], m_best),
                        m_best, m_equalToo)) {
                    walk(depth + 1);
                }
            }
        }
    }

    Seating& m_s;
    std::vector<int> m_order;
    std::vector<int> m_tables;
    long m_budget;
    Score m_best;
    std::vector<Parts> m_bestParts;
    std::vector<int> m_after;
    std::vector<int> m_depthOf;
    bool m_overfull = false;
    bool m_equalToo = false;
};

// Re-solves a few tables exactly together: every family seated only at
// those tables (and, when there are more people than seats, a few families
// left without any seat) is lifted and placed again in every way those
// tables' free seats allow, by branch and bound on the part of the score
// that only grows as families are placed. Families with people elsewhere
// stay where they are, so every seating tried is a seating of the whole
// wedding and the score compared is the whole score. The seating only
// changes when the best found is strictly better; the search gives up
// after `budget` placements, keeping the best found so far. Returns whether
// the seating became better.
class RegionSearch {
  public:
    RegionSearch(Seating& s, std::vector<int> tables, std::vector<int> families, long budget)
        : m_s(s), m_tables(std::move(tables)), m_families(std::move(families)), m_budget(budget) {}

    long used() const { return m_used; }

    bool run() {
        std::sort(m_tables.begin(), m_tables.end());
        // Larger families first: they leave the fewest ways open.
        std::stable_sort(m_families.begin(), m_families.end(),
                         [&](int a, int b) { return m_s.toSeat(a) > m_s.toSeat(b); });
        const Score before = m_s.score();
        m_best = before;
        m_depthOf.assign(static_cast<size_t>(m_s.familyCount()), -1);
        for (size_t d = 0; d < m_families.size(); ++d) {
            m_depthOf[static_cast<size_t>(m_families[d])] = static_cast<int>(d);
            m_bestParts.push_back(m_s.placed(m_families[d]));
        }
        for (const int f : m_families) {
            m_s.unplace(f);
        }
        m_after.assign(m_families.size(), 0);
        for (size_t d = m_families.size(); d-- > 1;) {
            m_after[d - 1] = m_after[d] + m_s.toSeat(m_families[d]);
        }
        int room = 0;
        for (const int t : m_tables) {
            room += m_s.freeAt(t);
        }
        const int people = m_families.empty() ? 0 : m_after[0] + m_s.toSeat(m_families[0]);
        m_overfull = room < people;
        // First only seatings better on the heavier rules, then, with the
        // work left, those level on them too.
        const long all = m_budget;
        m_budget = all / 2;
        walk(0);
        m_budget = m_used + (all - all / 2);
        m_equalToo = true;
        walk(0);
        for (size_t i = 0; i < m_families.size(); ++i) {
            m_s.unplace(m_families[i]);
        }
        for (size_t i = 0; i < m_families.size(); ++i) {
            if (!m_bestParts[i].empty()) {
                m_s.place(m_families[i], m_bestParts[i]);
            }
        }
        return m_s.score() < before;
    }

  private:
    int roomLeft() const {
        int room = 0;
        for (const int t : m_tables) {
            room += m_s.freeAt(t);
        }
        return room;
    }

    // Every way to seat m people over the region's free seats, fewer
    // tables first, earlier tables first.
    void options(int m, std::vector<Parts>& out) const {
        Parts parts;
        const std::function<void(size_t, int)> walk = [&](size_t i, int left) {
            if (left == 0) {
                out.push_back(parts);
                return;
            }
            if (i == m_tables.size()) {
                return;
            }
            const int t = m_tables[i];
            for (int take = std::min(left, m_s.freeAt(t)); take >= 0; --take) {
                if (take > 0) {
                    parts.push_back({t, take});
                }
                walk(i + 1, left - take);
                if (take > 0) {
                    parts.pop_back();
                }
            }
        };
        walk(0, m);
        std::stable_sort(out.begin(), out.end(),
                         [](const Parts& a, const Parts& b) { return a.size() < b.size(); });
    }

    void walk(size_t depth) {
        if (m_used >= m_budget) {
            return;
        }
        if (depth == m_families.size()) {
            if (m_s.score() < m_best) {
                m_best = m_s.score();
                for (size_t i = 0; i < m_families.size(); ++i) {
                    m_bestParts[i] = m_s.placed(m_families[i]);
                }
            }
            return;
        }
        const int f = m_families[depth];
        const int most = std::min(m_s.toSeat(f), roomLeft());
        // Leaving out more people than the best seating leaves out cannot
        // do better.
        const int outSoFar = m_s.score().unseated - m_after[depth] - m_s.toSeat(f);
        const int least =
            m_overfull ? std::max(0, m_s.toSeat(f) - (m_best.unseated - outSoFar)) : most;
        std::vector<Parts> choices;
        // Fewer tables first, and for each number of tables as many of the
        // family as fit; leaving all of it out after seating it at one
        // table. Once the floor with k - 1 more splits is above the best,
        // more tables cannot do better.
        for (int k = most == 0 ? 0 : 1; k <= most; ++k) {
            auto floor = Floor(m_s.score(), m_after[depth] + most);
            std::get<2>(floor) += std::max(0, k - 1);
            if (!WithinFloor(floor, m_best, m_equalToo)) {
                break;
            }
            for (int m = most; m >= std::max(least, k); --m) {
                PartsOver(m_s, m_tables, m, k, choices);
                for (const Parts& parts : choices) {
                    if (++m_used >= m_budget) {
                        return;
                    }
                    m_s.place(f, parts);
                    if (Within(Bound(m_s, m_tables, m_families, m_depthOf, depth + 1,
                                     m_after[depth], m_best),
                               m_best, m_equalToo)) {
                        walk(depth + 1);
                    }
                    m_s.unplace(f);
                }
            }
            if (k == 1 && least == 0) {
                if (++m_used >= m_budget) {
                    return;
                }
                if (Within(Bound(m_s, m_tables, m_families, m_depthOf, depth + 1, m_after[depth],
                                 m_best),
                           m_best, m_equalToo)) {
                    walk(depth + 1);
                }
            }
        }
    }

    Seating& m_s;
    std::vector<int> m_tables;
    std::vector<int> m_families;
    long m_budget;
    long m_used = 0;
    Score m_best;
    std::vector<Parts> m_bestParts;
    std::vector<int> m_after;
    std::vector<int> m_depthOf;
    bool m_overfull = false;
    bool m_equalToo = false;
};

// The families seated only at the given tables (sorted), with none of
// them kept at a table, plus up to `unseatedToo` of the families with
// nobody seated (smallest first), when someone goes without a seat.
std::vector<int> FamiliesWithin(const Seating& s, const std::vector<int>& tables,
                                const std::vector<int>& unplaced, size_t unseatedToo) {
    std::vector<int> families;
    for (const int t : tables) {
        for (const int f : s.familiesAt(t)) {
            if (std::find(families.begin(), families.end(), f) != families.end() ||
                !s.fixedAt(f).empty()) {
                continue;
            }
            const Parts& parts = s.placed(f);
            if (std::all_of(parts.begin(), parts.end(), [&](const Part& p) {
                    return std::binary_search(tables.begin(), tables.end(), p.table);
                })) {
                families.push_back(f);
            }
        }
    }
    for (size_t i = 0; i < unplaced.size() && i < unseatedToo; ++i) {
        if (s.placed(unplaced[i]).empty()) {
            families.push_back(unplaced[i]);
        }
    }
    std::sort(families.begin(), families.end());
    return families;
}

// Re-solves groups of two and three tables around what the seating could
// not meet (a split family, a broken wish, a table holding both sides when
// they may not share), pairing those tables with each other table, the
// tables with the most free seats first; then swaps and chains of
// displaced families fall out of the exact search of the group. Stops when
// a round changes nothing or the work budget (placements tried, so the
// same input always stops at the same point) is spent.
void ResolveTables(Seating& s, const std::vector<int>& order, long budget) {
    const long perGroup = 4'000;
    // Weddings of up to 200 families get more rounds and wider groups: the
    // work stays well within a second there, and tight seats need them.
    const bool wide = order.size() <= 200;
    for (int round = 0; round < (wide ? 6 : 3) && budget > 0; ++round) {
        bool better = false;
        std::vector<int> unplaced;
        for (const int f : order) {
            if (s.placed(f).empty()) {
                unplaced.push_back(f);
            }
        }
        std::stable_sort(unplaced.begin(), unplaced.end(),
                         [&](int a, int b) { return s.toSeat(a) < s.toSeat(b); });
        const size_t unseatedToo = s.score().unseated > 0 ? 3 : 0;
        std::vector<std::vector<int>> troubled;
        for (const int f : order) {
            if (budget <= 0) {
                break;
            }
            if (!InTrouble(s, f)) {
                continue;
            }
            std::vector<int> core;
            for (const Part& part : s.placed(f)) {
                core.push_back(part.table);
            }
            const auto addCore = [&core](int t) {
                if (t >= 0 && std::find(core.begin(), core.end(), t) == core.end()) {
                    core.push_back(t);
                }
            };
            for (const int w : s.wishesOf(f)) {
                const WishAt& wish = s.wishes()[static_cast<size_t>(w)];
                if (!s.broken(w)) {
                    continue;
                }
                if (wish.kind == WishKind::Apart) {
                    addCore(s.sharedTable(wish));
                } else {
                    for (const Part& part : s.placed(Seating::partner(wish, f))) {
                        addCore(part.table);
                    }
                }
            }
            if (core.empty() || core.size() > 3) {
                continue;
            }
            troubled.push_back(core);
            // The other tables, those with the most free seats first.
            std::vector<int> others;
            for (int t = 0; t < s.tableCount(); ++t) {
                if (std::find(core.begin(), core.end(), t) == core.end()) {
                    others.push_back(t);
                }
            }
            std::stable_sort(others.begin(), others.end(),
                             [&](int a, int b) { return s.freeAt(a) > s.freeAt(b); });
            std::vector<std::vector<int>> groups;
            if (core.size() > 1) {
                groups.push_back(core);
            }
            for (const int t : others) {
                if (core.size() < 3) {
                    std::vector<int> group = core;
                    group.push_back(t);
                    groups.push_back(group);
                }
            }
            // Two tables with two others, of the six freest: room made by
            // moving families between three tables at once.
            const size_t freest = std::min<size_t>(others.size(), 6);
            for (size_t i = 0; wide && core.size() == 2 && i < freest; ++i) {
                for (size_t j = i + 1; j < freest; ++j) {
                    groups.push_back({core[0], core[1], others[i], others[j]});
                }
            }
            for (std::vector<int> group : groups) {
                if (budget <= 0 || !InTrouble(s, f)) {
                    break;
                }
                std::sort(group.begin(), group.end());
                RegionSearch search(s, group, FamiliesWithin(s, group, unplaced, unseatedToo),
                                    std::min(perGroup, budget));
                if (search.run()) {
                    better = true;
                }
                budget -= search.used();
            }
        }
        // Two families in trouble at different tables may each need the
        // other's tables: their tables together, up to four.
        const size_t most = std::min<size_t>(troubled.size(), 24);
        for (size_t i = 0; i < most && budget > 0; ++i) {
            for (size_t j = i + 1; j < most && budget > 0; ++j) {
                std::vector<int> group = troubled[i];
                for (const int t : troubled[j]) {
                    if (std::find(group.begin(), group.end(), t) == group.end()) {
                        group.push_back(t);
                    }
                }
                if (group.size() > 4 || group.size() == troubled[i].size()) {
                    continue;
                }
                std::sort(group.begin(), group.end());
                RegionSearch search(s, group, FamiliesWithin(s, group, unplaced, unseatedToo),
                                    std::min(perGroup, budget));
                if (search.run()) {
                    better = true;
                }
                budget -= search.used();
            }
        }
        if (!better) {
            break;
        }
    }
}

// Small enough to search every seating with the full work allowed.
bool SmallWedding(const Seating& s, const std::vector<int>& order) {
    return order.size() <= 24 && s.tableCount() <= 16;
}

// When more people are to be placed than there are seats, whoever goes
// without a seat may as well be single members of families: a family split
// over tables keeps one of its parts, and the seats of its other parts go to
// people left without a seat, of a family nobody of which has a seat (as
// many of it as those seats take, the rest left out, so it is not split
// either) or of a family seated at that table alone. As many people are
// seated as before, and a split is gone. Each exchange is kept only when it
// makes the seating better by the rules; the part kept is tried largest
// first. Returns whether the seating became better.
bool GiveSplitSeatsToTheLeftOut(Seating& s, const std::vector<int>& order) {
    bool better = false;
    for (const int f : order) {
        if (s.score().unseated == 0) {
            break;
        }
        if (s.placed(f).size() < 2 || !s.fixedAt(f).empty()) {
            continue;
        }
        Parts keepOrder = s.placed(f);
        std::stable_sort(keepOrder.begin(), keepOrder.end(),
                         [](const Part& a, const Part& b) { return a.count > b.count; });
        for (const Part& kept : keepOrder) {
            const Score before = s.score();
            std::vector<std::pair<int, Parts>> touched{{f, s.placed(f)}};
            const Parts freed = s.placed(f);
            s.place(f, {kept});
            for (const Part& part : freed) {
                if (part.table == kept.table) {
                    continue;
                }
                const int t = part.table;
                int left = part.count;
                // Who takes the seats: a family already seated here alone
                // first, then families without seats, those kept apart from
                // nobody here first, then those with the most people left
                // out, then in family order.
                std::vector<int> takers;
                for (const int g : order) {
                    const Parts& theirs = s.placed(g);
                    const int seated = theirs.empty() ? 0 : theirs.front().count;
                    if (g == f || !s.fixedAt(g).empty() || theirs.size() > 1 ||
                        (!theirs.empty() && theirs.front().table != t) || seated >= s.toSeat(g)) {
                        continue;
                    }
                    takers.push_back(g);
                }
                const auto rank = [&](int g) {
                    const int seated = s.placed(g).empty() ? 0 : s.placed(g).front().count;
                    return std::tuple(s.placed(g).empty() ? 1 : 0, s.apartConflict(g, t) ? 1 : 0,
                                      -(s.toSeat(g) - seated), g);
                };
                std::stable_sort(takers.begin(), takers.end(),
                                 [&](int a, int b) { return rank(a) < rank(b); });
                for (const int g : takers) {
                    if (left == 0) {
                        break;
                    }
                    const int seated = s.placed(g).empty() ? 0 : s.placed(g).front().count;
                    const int take = std::min(left, s.toSeat(g) - seated);
                    touched.emplace_back(g, s.placed(g));
                    s.place(g, {{t, seated + take}});
                    left -= take;
                }
            }
            if (s.score() < before) {
                better = true;
                break;
            }
            for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
                s.unplace(it->first);
            }
            for (const auto& [g, parts] : touched) {
                if (!parts.empty() && s.placed(g).empty()) {
                    s.place(g, parts);
                }
            }
        }
    }
    return better;
}

// Moves that make the seating better, a few rounds at most.
void Improve(Seating& s, const std::vector<int>& order) {
    for (int round = 0; round < 4; ++round) {
        bool better = false;
        for (const int f : order) {
            if (!InTrouble(s, f)) {
                continue;
            }
            const Parts current = s.placed(f);
            if (PlaceBest(s, f, 0, current) || MakeRoomBeside(s, f)) {
                better = true;
            }
        }
        if (GiveSplitSeatsToTheLeftOut(s, order)) {
            better = true;
        }
        if (!better) {
            break;
        }
    }
}

// The seats given as parts per family.
std::vector<Parts> PartsOf(const Seating& s, const std::vector<Seat>& seats) {
    QHash<std::int16_t, int> tableIndex;
    for (int t = 0; t < s.tableCount(); ++t) {
        tableIndex.insert(s.tableId(t), t);
    }
    QHash<std::int16_t, int> familyIndex;
    for (int f = 0; f < s.familyCount(); ++f) {
        familyIndex.insert(s.family(f).id, f);
    }
    std::vector<Parts> parts(static_cast<size_t>(s.familyCount()));
    for (const Seat& seat : seats) {
        const auto t = tableIndex.constFind(seat.tableId);
        const auto f = familyIndex.constFind(seat.familyId);
        // Seats at unknown tables or for unknown families are ignored. Member ids are not looked
        // at, because the score depends on numbers alone: three seats of a family at one table
        // become a single part of 3.
        if (t == tableIndex.constEnd() || f == familyIndex.constEnd()) {
            continue;
        }
        Parts& mine = parts[static_cast<size_t>(*f)];
        const auto at =
            std::find_if(mine.begin(), mine.end(), [&](const Part& p) { return p.table == *t; });
        if (at == mine.end()) {
            mine.push_back({*t, 1});
        } else {
            ++at->count;
        }
    }
    return parts;
}

void PlaceAll(Seating& s, const std::vector<Parts>& parts) {
    // Everyone is lifted before anyone is placed, so that seats held by the old arrangement do not
    // stand in the way of the new one. The parts are taken by family index and need an entry for
    // each family.
    for (int f = 0; f < s.familyCount(); ++f) {
        s.unplace(f);
    }
    for (int f = 0; f < s.familyCount(); ++f) {
        if (!parts[static_cast<size_t>(f)].empty()) {
            s.place(f, parts[static_cast<size_t>(f)]);
        }
    }
}

std::vector<Parts> Placed(const Seating& s) {
    std::vector<Parts> parts;
    for (int f = 0; f < s.familyCount(); ++f) {
        parts.push_back(s.placed(f));
    }
    return parts;
}

// The simple baseline's seating (GreedySeating), found through the tables'
// room instead of a walk over them.
void PlaceBaseline(Seating& s) {
    std::vector<int> order;
    for (int f = 0; f < s.familyCount(); ++f) {
        s.unplace(f);
        if (s.toSeat(f) > 0) {
            order.push_back(f);
        }
    }
    // Larger families first and, since the sort is stable and indexes follow ids, the lower id
    // first among equals. GreedySeating sorts the same way, and the two must stay alike.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return s.toSeat(a) > s.toSeat(b); });
    for (const int f : order) {
        const int n = s.toSeat(f);
        const int whole = s.firstRoom(f, n, 0, false, false);
        if (whole >= 0) {
            s.place(f, {{whole, n}});
            continue;
        }
        Parts parts;
        int left = n;
        // No table takes the family whole, so the tables with any room are filled in number order.
        // For 7 people and free seats 4 and 6 that gives 4 and 3.
        for (int t = s.firstRoom(f, 1, 0, false, false); t >= 0 && left > 0;
             t = s.firstRoom(f, 1, t + 1, false, false)) {
            const int count = std::min(left, s.freeAt(t));
            parts.push_back({t, count});
            left -= count;
        }
        // Free seats change only here, after the loop, which is why the loop moves on to t + 1
        // instead of asking for the same table again.
        s.place(f, parts);
    }
}

// Builds the seating family by family, improves it, and keeps it unless the
// simple baseline, improved the same way, does better: the first seating,
// whose cost grows with the wedding.
void Construct(Seating& s, const std::vector<int>& order, const std::vector<int>& groupOf) {
    std::vector<int> groupLeft(static_cast<size_t>(s.familyCount()), 0);
    for (const int f : order) {
        groupLeft[static_cast<size_t>(groupOf[static_cast<size_t>(f)])] += s.toSeat(f);
    }
    for (const int f : order) {
        int& left = groupLeft[static_cast<size_t>(groupOf[static_cast<size_t>(f)])];
        PlaceBest(s, f, left, std::nullopt);
        left -= s.toSeat(f);
    }
    Improve(s, order);
    const Score built = s.score();
    const std::vector<Parts> builtParts = Placed(s);
    PlaceBaseline(s);
    if (s.score() < built) {
        Improve(s, order);
    }
    if (!(s.score() < built)) {
        PlaceAll(s, builtParts);
    }
}

long SearchBudgetOf(const Seating& s, const std::vector<int>& order) {
    if (SmallWedding(s, order)) {
        return 4'000'000;
    }
    // The work allowed: enough to re-solve every group of tables worth it
    // on weddings of up to 2,000 families; beyond that the same total time
    // spread over more families, so the largest weddings stay quick. A
    // placement weighs more than a move of the simple search, for its bound,
    // hence fewer of them.
    const long families = std::max<long>(1, static_cast<long>(order.size()));
    return 1'000'000L * std::min(2'000L, families) / families;
}

// Improves the constructed seating within the search's budget.
void SearchFurther(Seating& s, const std::vector<int>& order) {
    if (SmallWedding(s, order)) {
        Search(s, order, SearchBudgetOf(s, order)).run();
    } else {
        ResolveTables(s, order, SearchBudgetOf(s, order));
        // Weddings of up to 600 guests or so still get the whole search,
        // with less work allowed, after the re-solved tables, while a split
        // or a broken keep-apart wish is left that it may yet avoid.
        if (order.size() <= 200 && s.tableCount() <= 100 &&
            (s.score().splits > 0 || s.score().apartBroken > 0)) {
            Search(s, order, order.size() <= 40 ? 1'000'000 : 600'000).run();
        }
    }
    GiveSplitSeatsToTheLeftOut(s, order);
}

QString TableList(std::vector<std::int16_t> ids) {
    // Sorts by table number and writes 3, 1, 2 as "1, 2 and 3"; a single number stands alone.
    std::sort(ids.begin(), ids.end());
    QStringList numbers;
    for (const std::int16_t id : ids) {
        numbers << QString::number(id);
    }
    if (numbers.size() <= 1) {
        return numbers.join(QString());
    }
    const QString last = numbers.takeLast();
    return numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The members of one family at a time, by address (copying them would copy
// their names), in lists kept from one family to the next.
struct MemberLists {
    std::vector<const Member*> adults;
    std::vector<const Member*> children;
    std::vector<std::vector<const Member*>> at; // by part
};

// Gives the family's members to its parts: each part off the family's kept
// tables first gets an adult, then the children join parts that have an
// adult, then the other adults fill up. The seats go to their table's list
// (seatsAt, by table index).
void SeatMembers(const Seating& s, int f, MemberLists& lists,
                 std::vector<std::vector<Seat>>& seatsAt, QStringList& problems) {
    const Family& family = s.family(f);
    std::vector<const Member*>& adults = lists.adults;
    std::vector<const Member*>& children = lists.children;
    adults.clear();
    children.clear();
    for (const Member& member : family.toSeat) {
        (member.child ? children : adults).push_back(&member);
    }
    size_t nextAdult = 0;
    size_t nextChild = 0;
    const Parts& parts = s.placed(f);
    std::vector<std::vector<const Member*>>& at = lists.at;
    if (at.size() < parts.size()) {
        at.resize(parts.size());
    }
    for (size_t p = 0; p < parts.size(); ++p) {
        at[p].clear();
    }
    for (size_t p = 0; p < parts.size(); ++p) {
        if (!s.isFixedAt(f, parts[p].table) && nextAdult < adults.size()) {
            at[p].push_back(adults[nextAdult++]);
        }
    }
    for (size_t p = 0; p < parts.size(); ++p) {
        const bool minded = !at[p].empty() || s.isFixedAt(f, parts[p].table);
        while (static_cast<int>(at[p].size()) < parts[p].count) {
            const bool childNext =
                minded ? nextChild < children.size() : nextAdult >= adults.size();
            if (childNext && nextChild < children.size()) {
                at[p].push_back(children[nextChild++]);
            } else if (nextAdult < adults.size()) {
                at[p].push_back(adults[nextAdult++]);
            } else {
                at[p].push_back(children[nextChild++]);
            }
        }
        const bool hasChild =
            std::any_of(at[p].begin(), at[p].end(), [](const Member* m) { return m->child; });
        const bool hasAdult =
            std::any_of(at[p].begin(), at[p].end(), [](const Member* m) { return !m->child; });
        if (hasChild && !hasAdult && !s.isFixedAt(f, parts[p].table) && s.adults(f) > 0) {
            problems << QStringLiteral("%1: children at table %2 without an adult of the family")
                            .arg(family.name)
                            .arg(s.tableId(parts[p].table));
        }
        std::vector<Seat>& seats = seatsAt[static_cast<size_t>(parts[p].table)];
        for (const Member* member : at[p]) {
            seats.push_back({family.id, member->id, s.tableId(parts[p].table)});
        }
    }
}

QString FreeSeats(int count) {
    return count == 1 ? QStringLiteral("1 free seat") : QStringLiteral("%1 free seats").arg(count);
}

// What the tables held before the plan, to prove that what a seating could
// not meet no seating meets.
struct Before {
    std::vector<int> free; // free seats per table
    int mostFree = 0;
    // The people to place that every seating seating as many as the free
    // seats allow leaves without a seat (rule 1 fixes how many, not who).
    int leftOut = 0;
};

Before Capture(const Seating& s) {
    Before before;
    int people = 0;
    for (int f = 0; f < s.familyCount(); ++f) {
        people += s.toSeat(f);
    }
    for (int t = 0; t < s.tableCount(); ++t) {
        before.free.push_back(s.freeAt(t));
        before.mostFree = std::max(before.mostFree, s.freeAt(t));
    }
    before.leftOut = std::max(0, people - s.totalFree());
    return before;
}

// The fewest of family f that any seating meeting rule 1 seats: all but
// the people that go without a seat.
int LeastSeated(const Seating& s, const Before& before, int f) {
    return std::max(0, s.toSeat(f) - before.leftOut);
}

// Every seating that seats as many people as the seats allow splits family
// f: no table had room for all of it that must be seated, nor had its kept
// tables together.
bool SplitForced(const Seating& s, const Before& before, int f) {
    const int need = LeastSeated(s, before, f);
    int kept = 0;
    for (const int t : s.fixedAt(f)) {
        kept += before.free[static_cast<size_t>(t)];
    }
    return before.mostFree < need && (s.fixedAt(f).empty() || kept < need);
}

// Every seating that seats as many people as the seats allow, and (with
// `keepOthers`) breaks no other keep-apart wish of the two families with
// guests who keep their seats, puts the two families of the wish at one
// table. Proven on a relaxation that leaves every other family out: the
// tables would have to go to one family or the other (each keeps its kept
// tables; with keepOthers a table holding a kept apart partner of one goes
// to the other or to neither) with room for as many of each as must be
// seated, and a count over the sums of free seats finds no such division.
bool ApartForced(const Seating& s, const Before& before, const WishAt& wish, bool keepOthers) {
    const int a = wish.first;
    const int b = wish.second;
    // Bit 1: the table may go to a; bit 2: to b.
    std::vector<int> may(static_cast<size_t>(s.tableCount()), 3);
    const auto restrict = [&](int f, int onlyTo) {
        for (const int t : s.fixedAt(f)) {
            may[static_cast<size_t>(t)] &= onlyTo;
        }
    };
    restrict(a, 1);
    restrict(b, 2);
    if (keepOthers) {
        for (const int f : {a, b}) {
            for (const int w : s.wishesOf(f)) {
                const WishAt& other = s.wishes()[static_cast<size_t>(w)];
                const int partner = Seating::partner(other, f);
                if (other.kind == WishKind::Apart && partner != a && partner != b) {
                    restrict(partner, f == a ? 2 : 1);
                }
            }
        }
    }
    for (const int t : s.fixedAt(a)) {
        if (s.isFixedAt(b, t)) {
            return true;
        }
    }
    const int needA = LeastSeated(s, before, a);
    const int needB = LeastSeated(s, before, b);
    if ((needA == 0 && s.fixedAt(a).empty()) || (needB == 0 && s.fixedAt(b).empty())) {
        return false; // one of them may go without a seat
    }
    for (const int f : {a, b}) {
        for (const int t : s.fixedAt(f)) {
            if (may[static_cast<size_t>(t)] == 0) {
                return true; // a kept table of one family holds the other's apart partner
            }
        }
    }
    int onlyA = 0;
    int onlyB = 0;
    int either = 0;
    std::vector<char> reach{1};
    for (int t = 0; t < s.tableCount(); ++t) {
        const int free = before.free[static_cast<size_t>(t)];
        const int m = may[static_cast<size_t>(t)];
        if (m == 1) {
            onlyA += free;
        } else if (m == 2) {
            onlyB += free;
        } else if (m == 3) {
            either += free;
            reach.resize(static_cast<size_t>(either) + 1, 0);
            for (int sum = either; sum >= free; --sum) {
                reach[static_cast<size_t>(sum)] |= reach[static_cast<size_t>(sum - free)];
            }
        }
    }
    for (int sum = 0; sum <= either; ++sum) {
        if (reach[static_cast<size_t>(sum)] && onlyA + sum >= needA &&
            onlyB + either - sum >= needB) {
            return false;
        }
    }
    return true;
}

// Why two families to be kept together sit apart: either family would have
// had to join the other's table whole, and there was no room there, or
// moving it would have broken a wish that weighs as much or more.
QString TogetherReason(const Seating& s, const Before& before, const WishAt& wish) {
    const QString firstName = s.family(wish.first).name;
    const QString secondName = s.family(wish.second).name;
    if (s.tablesOf(wish.first).empty() || s.tablesOf(wish.second).empty()) {
        return QStringLiteral("the %1 family has no seats")
            .arg(s.tablesOf(wish.first).empty() ? firstName : secondName);
    }
    // A reason is given only where it is proven: families that both keep
    // their seats and have nobody else to seat cannot move; and no table
    // had room before the plan for both families (less the people that go
    // without a seat in any case), so sitting together would split one.
    const QString unproven = QStringLiteral("no better seating was found");
    if (!s.fixedAt(wish.first).empty() && !s.fixedAt(wish.second).empty()) {
        return s.toSeat(wish.first) == 0 && s.toSeat(wish.second) == 0
                   ? QStringLiteral("both families already had their seats")
                   : unproven;
    }
    // The room a table needs to seat both unsplit: a family keeping seats
    // at one table is seated there; one kept at several may be at each.
    int room = before.mostFree;
    int together = 0;
    for (const int f : {wish.first, wish.second}) {
        const std::vector<int>& kept = s.fixedAt(f);
        if (kept.empty()) {
            together += std::max(1, LeastSeated(s, before, f));
            continue;
        }
        room = 0;
        for (const int t : kept) {
            room = std::max(room, before.free[static_cast<size_t>(t)]);
        }
        together += kept.size() == 1 ? LeastSeated(s, before, f) : 0;
    }
    const bool noRoomEver = room < together;
    QString noRoom;
    for (const auto& [stay, move] :
         {std::pair(wish.first, wish.second), std::pair(wish.second, wish.first)}) {
        if (!s.fixedAt(move).empty()) {
            continue;
        }
        // The table of the staying family with the most room.
        int best = -1;
        for (const int t : s.tablesOf(stay)) {
            if (best < 0 || s.freeAt(t) > s.freeAt(best)) {
                best = t;
            }
        }
        const QString moving = s.family(move).name;
        const int n = s.toSeat(move);
        if (s.freeAt(best) < n) {
            if (noRoom.isEmpty()) {
                noRoom = QStringLiteral("table %1 had %2, the %3 family is %4")
                             .arg(QString::number(s.tableId(best)), FreeSeats(s.freeAt(best)),
                                  moving, QString::number(n));
            }
            continue;
        }
        if (s.apartConflict(move, best)) {
            return QStringLiteral("the %1 family is to be kept apart from guests at table %2")
                .arg(moving, QString::number(s.tableId(best)));
        }
        return QStringLiteral("moving the %1 family would break another wish").arg(moving);
    }
    return noRoom.isEmpty() || !noRoomEver ? unproven : noRoom;
}

// Why two families to be kept apart share a table: everyone seated weighs
// more, so one of them would have had to move whole to a table with room
// that seats nobody it is to be kept apart from.
QString ApartReason(const Seating& s, const Before& before, const WishAt& wish, int shared) {
    if (s.isFixedAt(wish.first, shared) && s.isFixedAt(wish.second, shared)) {
        return QStringLiteral("both families already had their seats there");
    }
    // A reason is given only where it is proven that no seating keeps the
    // wish without breaking a rule that weighs as much or more.
    const QString unproven = QStringLiteral("no better seating was found");
    if (!ApartForced(s, before, wish, true)) {
        return unproven;
    }
    const bool forced = ApartForced(s, before, wish, false);
    if (s.tableCount() == 1) {
        return forced ? QStringLiteral("there is no other table") : unproven;
    }
    int smallest = -1;
    bool roomSomewhere = false;
    for (const int f : {wish.first, wish.second}) {
        if (!s.fixedAt(f).empty()) {
            continue;
        }
        if (smallest < 0 || s.toSeat(f) < s.toSeat(smallest)) {
            smallest = f;
        }
        for (int t = 0; t < s.tableCount(); ++t) {
            if (t == shared || s.freeAt(t) < s.toSeat(f)) {
                continue;
            }
            roomSomewhere = true;
            if (!s.apartConflict(f, t)) {
                return unproven;
            }
        }
    }
    if (smallest < 0) {
        return unproven;
    }
    const QString name = s.family(smallest).name;
    if (!roomSomewhere) {
        return forced ? QStringLiteral("no other table had %1 for the %2 family")
                            .arg(FreeSeats(s.toSeat(smallest)), name)
                      : unproven;
    }
    return QStringLiteral("every other table with room seats guests the %1 family is to be kept "
                          "apart from")
        .arg(name);
}

// The plain-words list of what the seating could not meet.
// before: the tables' room and the families' seats before the plan.
QStringList Problems(const Seating& s, const Before& before,
                     std::vector<std::vector<Seat>>& seatsAt) {
    QStringList problems;
    MemberLists lists;
    for (int f = 0; f < s.familyCount(); ++f) {
        const Family& family = s.family(f);
        const int n = s.toSeat(f);
        if (n == 0) {
            continue;
        }
        int seated = 0;
        std::vector<std::int16_t> tables;
        for (const Part& part : s.placed(f)) {
            seated += part.count;
            tables.push_back(s.tableId(part.table));
        }
        if (seated == 0) {
            problems << QStringLiteral("%1 (%2) not seated: no free seats").arg(family.name).arg(n);
        } else if (seated < n) {
            problems << QStringLiteral("%1 (%2): %3 not seated: no free seats")
                            .arg(family.name)
                            .arg(n)
                            .arg(n - seated);
        }
        // The split is said to be forced only when it is: no table had room
        // before the plan for as many of the family as every seating seats
        // (all but the people that go without a seat in any case); otherwise
        // some other seating may keep it whole, perhaps leaving one of its
        // members out instead, and the note says no more than it is.
        if (tables.size() > 1) {
            problems << (SplitForced(s, before, f)
                             ? QStringLiteral(
                                   "%1 (%2) split over tables %3: no table has %2 free seats")
                                   .arg(family.name)
                                   .arg(n)
                                   .arg(TableList(tables))
                             : QStringLiteral("%1 (%2) split over tables %3")
                                   .arg(family.name)
                                   .arg(n)
                                   .arg(TableList(tables)));
        }
        SeatMembers(s, f, lists, seatsAt, problems);
    }
    for (size_t w = 0; w < s.wishes().size(); ++w) {
        if (!s.broken(static_cast<int>(w))) {
            continue;
        }
        const WishAt& wish = s.wishes()[w];
        const QString first = s.family(wish.first).name;
        const QString second = s.family(wish.second).name;
        if (wish.kind == WishKind::Apart) {
            const int shared = s.sharedTable(wish);
            problems << QStringLiteral("Keep apart: %1 and %2 both at table %3: %4")
                            .arg(first, second, QString::number(s.tableId(shared)),
                                 ApartReason(s, before, wish, shared));
        } else {
            problems << QStringLiteral("Keep together: %1 and %2 at different tables: %3")
                            .arg(first, second, TogetherReason(s, before, wish));
        }
    }
    if (!s.sidesMayShare()) {
        for (int t = 0; t < s.tableCount(); ++t) {
            if (s.mixed(t)) {
                problems << QStringLiteral("Table %1 seats guests of both the bride and the groom")
                                .arg(s.tableId(t));
            }
        }
    }
    return problems;
}

// The plan of a seating made.
Plan PlanOf(const Seating& s, const Before& before) {
    Plan plan;
    plan.score = s.score();
    // The seats by table in number order (the tables' index order), each
    // table's by family and member: sorting every table's few seats on its
    // own keeps the cost in step with the number of people.
    std::vector<std::vector<Seat>> seatsAt(static_cast<size_t>(s.tableCount()));
    for (int t = 0; t < s.tableCount(); ++t) {
        seatsAt[static_cast<size_t>(t)].reserve(
            static_cast<size_t>(std::max(0, s.seats(t) - s.freeAt(t))));
    }
    plan.problems = Problems(s, before, seatsAt);
    size_t total = 0;
    for (const std::vector<Seat>& seats : seatsAt) {
        total += seats.size();
    }
    plan.seats.reserve(total);
    for (std::vector<Seat>& seats : seatsAt) {
        std::sort(seats.begin(), seats.end());
        plan.seats.insert(plan.seats.end(), seats.begin(), seats.end());
    }
    for (int t = 0; t < s.tableCount(); ++t) {
        plan.tables.push_back({s.tableId(t), s.seats(t), s.seats(t) - s.freeAt(t)});
    }
    return plan;
}

// Seats the request: the constructed seating, then the search when asked.
Plan SeatRequest(const Request& request, bool search) {
    Seating s(request);
    const Before before = Capture(s);
    std::vector<int> groupOf;
    const std::vector<int> order = PlacingOrder(s, groupOf);
    Construct(s, order, groupOf);
    if (search) {
        SearchFurther(s, order);
    }
    return PlanOf(s, before);
}

} // namespace

Plan PlanSeating(const Request& request) {
    return SeatRequest(request, true);
}

Plan ConstructedSeating(const Request& request) {
    return SeatRequest(request, false);
}

long SearchBudget(const Request& request) {
    Seating s(request);
    std::vector<int> groupOf;
    return SearchBudgetOf(s, PlacingOrder(s, groupOf));
}

// Scores any list of seats by the planner's own rules, using a fresh Seating, so different
// seatings of one request can be compared.
Score ScoreSeating(const Request& request, const std::vector<Seat>& seats) {
    Seating s(request);
    PlaceAll(s, PartsOf(s, seats));
    return s.score();
}

std::vector<Seat> GreedySeating(const Request& request) {
    std::vector<Table> tables = request.tables;
    std::stable_sort(tables.begin(), tables.end(),
                     [](const Table& a, const Table& b) { return a.id < b.id; });
    std::vector<int> room;
    for (const Table& table : tables) {
        // Works on its own list of room without a Seating, and so knows nothing of wishes, sides
        // or children.
        room.push_back(std::max(0, table.seats - table.taken));
    }
    std::vector<const Family*> families;
    for (const Family& family : request.families) {
        families.push_back(&family);
    }
    std::stable_sort(families.begin(), families.end(), [](const Family* a, const Family* b) {
        return a->toSeat.size() != b->toSeat.size() ? a->toSeat.size() > b->toSeat.size()
                                                    : a->id < b->id;
    });
    std::vector<Seat> seats;
    size_t firstWithRoom = 0;
    for (const Family* family : families) {
        const int n = static_cast<int>(family->toSeat.size());
        // Room only ever shrinks, so tables found full at the front stay full and need not be
        // looked at again for later families.
        while (firstWithRoom < room.size() && room[firstWithRoom] == 0) {
            ++firstWithRoom;
        }
        size_t t = firstWithRoom;
        // The first table with room for the whole family, not the one that fits best.
        while (t < room.size() && room[t] < n) {
            ++t;
        }
        size_t member = 0;
        if (t < room.size()) {
            room[t] -= n;
            for (; member < family->toSeat.size(); ++member) {
                seats.push_back({family->id, family->toSeat[member].id, tables[t].id});
            }
            continue;
        }
        // No table is large enough, so members are dealt out in list order, filling each table
        // before the next. Whoever is left when the room ends gets no seat in the result.
        for (t = firstWithRoom; t < room.size() && member < family->toSeat.size(); ++t) {
            for (; room[t] > 0 && member < family->toSeat.size(); --room[t], ++member) {
                seats.push_back({family->id, family->toSeat[member].id, tables[t].id});
            }
        }
    }
    return seats;
}

} // namespace autoseat
