// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ExactSeating.h"

#include <QElapsedTimer>

#include <algorithm>
#include <bitset>
#include <functional>
#include <map>
#include <numeric>
#include <set>

namespace exactseat {

using namespace autoseat;

namespace {

// Searches the seatings of a wedding depth first, one family per level and the largest first, and
// drops a branch once a lower bound on its rank can't beat the best rank known. Solve builds a
// Solver, whose run() starts walk(0); walk tries ways to seat the family at its depth, place()
// updates the tables and the running rank, promising() judges the bound, and unplace() together
// with a saved rank takes the step back. Per-family state is indexed by depth, and m_order leads
// back to request order. CountsOf and RankOf rank a finished seating without searching, through
// the same Pairs and PartTerms.
struct WishPair {
    size_t first = 0; // request order
    size_t second = 0;
    WishKind kind = WishKind::Together;
};

// Each pair of families once, a keep-together wish before a keep-apart one
// on the same pair; wishes on unknown families, on one family twice or on a
// family with nobody to seat are left out.
std::vector<WishPair> Pairs(const Request& request) {
    std::map<int, size_t> index;
    for (size_t f = 0; f < request.families.size(); ++f) {
        index.emplace(request.families[f].id, f);
    }
    std::set<std::tuple<size_t, size_t, int>> sorted;
    for (const Wish& wish : request.wishes) {
        const auto a = index.find(wish.first);
        const auto b = index.find(wish.second);
        if (a == index.end() || b == index.end() || a->second == b->second ||
            request.families[a->second].toSeat.empty() ||
            request.families[b->second].toSeat.empty()) {
            continue;
        }
        // The smaller index goes first, so a wish of 3 about 1 and one of 1 about 3 become the
        // same pair. The kind is the last sort key, so its numeric value decides which of two
        // kinds on one pair comes first and is kept below.
        sorted.insert({std::min(a->second, b->second), std::max(a->second, b->second),
                       static_cast<int>(wish.kind)});
    }
    std::vector<WishPair> pairs;
    for (const auto& [a, b, kind] : sorted) {
        // The set is sorted, so entries for the same pair are neighbours and a look at the last
        // one kept is enough.
        if (!pairs.empty() && pairs.back().first == a && pairs.back().second == b) {
            continue;
        }
        pairs.push_back({a, b, static_cast<WishKind>(kind)});
    }
    return pairs;
}

int Adults(const Family& family) {
    return static_cast<int>(std::count_if(family.toSeat.begin(), family.toSeat.end(),
                                          [](const Member& m) { return !m.child; }));
}

// Splits and children without an adult for a family seated in `parts` parts.
std::pair<int, int> PartTerms(int parts, int adults, int children) {
    const int splits = std::max(0, parts - 1);
    // Each part needs an adult of its own: 3 parts with 2 adults and some children give 1. A
    // family without children, or without an adult at all, counts 0 however it is split.
    const int alone = children > 0 && adults > 0 ? std::max(0, parts - adults) : 0;
    return {splits, alone};
}

class Solver {
  public:
    // Keeps a reference to the request, which must outlive the solver, and needs at least one
    // table because the largest free count is read from the table list. `incumbent` is the rank to
    // beat, so a seating that only equals it is not reported.
    Solver(const Request& request, const Rank& incumbent, double seconds)
        : m_request(request), m_best(incumbent), m_seconds(seconds) {
        m_tables = static_cast<int>(request.tables.size());
        for (const Table& table : request.tables) {
            m_free.push_back(std::max(0, table.seats - table.taken));
        }
        const int room = std::accumulate(m_free.begin(), m_free.end(), 0);
        std::vector<size_t> order(request.families.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Large families are the hardest to fit, so placing them first lets the bound cut high up
        // in the tree. The stable sort keeps families of equal size in request order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return request.families[a].toSeat.size() > request.families[b].toSeat.size();
        });
        std::vector<int> depthOf(request.families.size());
        int people = 0;
        for (const size_t f : order) {
            depthOf[f] = static_cast<int>(m_order.size());
            m_order.push_back(f);
            const Family& family = request.families[f];
            m_size.push_back(static_cast<int>(family.toSeat.size()));
            m_adults.push_back(Adults(family));
            m_side.push_back(family.side);
            people += m_size.back();
        }
        // Families may be split down to single people, so nobody need stand while a seat is free:
        // 50 people and 48 seats leave exactly 2 out. walk() never lets more than this go
        // unseated, and fewer is impossible.
        m_allowance = std::max(0, people - room);
        m_wishes.assign(m_order.size(), {});
        for (const WishPair& wish : Pairs(request)) {
            const int a = depthOf[wish.first];
            const int b = depthOf[wish.second];
            // Judged when the later of the two is placed.
            m_wishes[static_cast<size_t>(std::max(a, b))].push_back({std::min(a, b), wish.kind});
        }
        // Sums from the back: sizes 5, 3, 2 give 10, 5, 2, 0. The extra last entry lets
        // splitBound() be asked about the depth after the last family.
        m_peopleFrom.assign(m_order.size() + 1, 0);
        for (size_t d = m_order.size(); d-- > 0;) {
            m_peopleFrom[d] = m_peopleFrom[d + 1] + m_size[d];
        }
        m_present.assign(m_order.size() * static_cast<size_t>(m_tables), 0);
        m_familiesAt.assign(static_cast<size_t>(m_tables), 0);
        m_bride.assign(static_cast<size_t>(m_tables), 0);
        m_groom.assign(static_cast<size_t>(m_tables), 0);
        m_parts.assign(m_order.size(), {});
        m_totalFree = room;
        m_cur = {};
        m_maxFree = std::max(1, *std::max_element(m_free.begin(), m_free.end()));
    }

    Result run() {
        m_clock.start();
        Result result;
        // The search starts from the state the constructor set up, and m_best and m_nodes carry
        // over, so a solver is meant for one run.
        walk(0);
        result.best = m_best;
        result.complete = !m_outOfTime;
        result.improved = m_improved;
        result.nodes = m_nodes;
        if (m_improved) {
            result.counts.assign(m_request.families.size(),
                                 std::vector<int>(static_cast<size_t>(m_tables), 0));
            // m_bestParts is by depth while the result is in request order, so m_order translates.
            // Without an improvement the counts stay empty, as only the incumbent's rank is known
            // here.
            for (size_t d = 0; d < m_order.size(); ++d) {
                for (const auto& [t, n] : m_bestParts[d]) {
                    result.counts[m_order[d]][static_cast<size_t>(t)] = n;
                }
            }
        }
        return result;
    }

  private:
    using Parts = std::vector<std::pair<int, int>>;

    bool present(int d, int t) const {
        return m_present[static_cast<size_t>(d) * static_cast<size_t>(m_tables) +
                         static_cast<size_t>(t)] != 0;
    }

    bool mixed(int t) const {
        return m_bride[static_cast<size_t>(t)] > 0 && m_groom[static_cast<size_t>(t)] > 0;
    }

    // Adds or takes away one family, not its people, at table t, and moves the mixed-table term
    // only when the table changes between mixed and not mixed. Families without a side never touch
    // the counters, nor does anyone when sides may share.
    void side(int d, int t, int delta) {
        if (m_side[static_cast<size_t>(d)] == Side::None || m_request.sidesMayShare) {
            return;
        }
        const bool before = mixed(t);
        (m_side[static_cast<size_t>(d)] == Side::Bride ? m_bride
                                                       : m_groom)[static_cast<size_t>(t)] += delta;
        m_cur[5] += (mixed(t) ? 1 : 0) - (before ? 1 : 0);
    }

    // Seats m people of the family at depth d as `parts` says, a list of table and head count with
    // each table at most once. The families at smaller depths must be placed already, since wishes
    // are checked against their tables.
    void place(int d, const Parts& parts, int m) {
        const auto sd = static_cast<size_t>(d);
        m_parts[sd] = parts;
        for (const auto& [t, n] : parts) {
            m_free[static_cast<size_t>(t)] -= n;
            m_totalFree -= n;
            ++m_familiesAt[static_cast<size_t>(t)];
            m_present[sd * static_cast<size_t>(m_tables) + static_cast<size_t>(t)] = 1;
            side(d, t, 1);
        }
        m_cur[0] += m_size[sd] - m;
        const auto [splits, alone] =
            PartTerms(static_cast<int>(parts.size()), m_adults[sd], m_size[sd] - m_adults[sd]);
        m_cur[2] += splits;
        m_cur[3] += alone;
        // A family with no seat at all shares no table, so its keep-together wishes count as
        // broken and its keep-apart wishes as kept, the same as in RankOf().
        for (const auto& [other, kind] : m_wishes[sd]) {
            bool share = false;
            for (const auto& part : parts) {
                share = share || present(other, part.first);
            }
            if (kind == WishKind::Apart) {
                m_cur[1] += share ? 1 : 0;
            } else {
                m_cur[4] += share ? 0 : 1;
            }
        }
    }

    // Reverses the table state from the parts that place() stored. It does not restore the rank:
    // side() even changes the mixed term here, so the caller must put back its saved m_cur
    // afterwards.
    void unplace(int d) {
        const auto sd = static_cast<size_t>(d);
        for (const auto& [t, n] : m_parts[sd]) {
            m_free[static_cast<size_t>(t)] += n;
            m_totalFree += n;
            --m_familiesAt[static_cast<size_t>(t)];
            m_present[sd * static_cast<size_t>(m_tables) + static_cast<size_t>(t)] = 0;
            side(d, t, -1);
        }
        m_parts[sd].clear();
    }

    // The fewest further splits the families from depth d on can get by
    // with, by two bounds that each hold for every seating:
    // - each family alone: seating at least all but the people still
    //   allowed to go without a seat takes as many tables as the largest
    //   free tables need to hold them;
    // - the tables' free seats: when the room left must be filled (the
    //   empty seats that may remain are fewer than a table's free seats),
    //   a table whose free seats no set of whole remaining families fills
    //   (within the seats allowed to stay empty) gets part of a family; a
    //   family split into k parts is part of at most k tables for k - 1
    //   splits (at most two tables per split), and a family with people
    //   left out covers one table without a split.
    int splitBound(size_t d) const {
        const int allowed = m_allowance - m_cur[0];
        // Seats that may still stay empty at the end: with 20 free, 18 people to come and none
        // allowed to go without, 2.
        const int slack = std::max(0, m_totalFree - (m_peopleFrom[d] - allowed));
        std::vector<int> byFree(static_cast<size_t>(m_maxFree) + 1, 0);
        for (const int f : m_free) {
            ++byFree[static_cast<size_t>(f)];
        }
        // top[k]: the free seats of the k freest tables.
        std::vector<int> top{0};
        // Walks the free counts from the largest down, which spares a sort at each node. The list
        // stops at ten tables to bound the work; a family needing more is then counted as 11
        // tables, which is still no more than the truth.
        for (int f = m_maxFree; f > 0 && top.size() <= 10; --f) {
            for (int c = 0; c < byFree[static_cast<size_t>(f)] && top.size() <= 10; ++c) {
                top.push_back(top.back() + f);
            }
        }
        int alone = 0;
        std::bitset<512> sums;
        sums.set(0);
        for (size_t e = d; e < m_order.size(); ++e) {
            // Each family is judged as if it had the whole allowance and the freest tables to
            // itself, so the sum can't exceed the real number of splits. With free seats 8, 8, 6
            // and nobody to leave out, a family of 10 needs 2 tables and adds 1.
            const int need = m_size[e] - allowed;
            if (need > 0) {
                size_t k = 1;
                while (k < top.size() && top[k] < need) {
                    ++k;
                }
                alone += static_cast<int>(k) - 1;
            }
            if (m_size[e] < 512) {
                // Bit s is set when some set of the remaining families has s people together.
                // Shifting by a family's size adds that family to each earlier set; sums of 512 or
                // more fall off the end, and tables that large are skipped below.
                sums |= sums << static_cast<size_t>(m_size[e]);
            }
        }
        int bad = 0;
        for (const int f : m_free) {
            // A table with no more free seats than the slack could simply stay empty, and passing
            // over it also keeps f - slack above zero in the loop below.
            if (f <= slack || f >= 512) {
                continue;
            }
            bool filled = false;
            // With 8 free seats and a slack of 1 the table needs a set of 7 or 8 people. Families
            // of 5, 5 and 4 give only 0, 4, 5, 9, 10 and 14, so this table must take part of a
            // family.
            for (int s = f - slack; s <= f && !filled; ++s) {
                filled = sums.test(static_cast<size_t>(s));
            }
            bad += filled ? 0 : 1;
        }
        // Half of the tables left over, rounded up: 3 such tables and nobody to leave out need 2
        // splits. Clamping before the division keeps the bound from going negative when the
        // allowance is larger.
        const int byTables = std::max(0, bad - allowed + 1) / 2;
        return std::max(alone, byTables);
    }

    // Tells whether the current partial seating can still end strictly below m_best. The terms of
    // m_cur never fall as more families are placed, so they serve as a bound as they stand; the
    // unseated term is set to its known final value. `extraSplits` replaces splitBound() when the
    // caller already knows how many splits come next, and a negative value asks for the bound.
    bool promising(size_t next, int extraSplits = -1) const {
        Rank bound = m_cur;
        bound[0] = m_allowance;
        bound[2] += extraSplits >= 0 ? extraSplits : splitBound(next);
        return bound < m_best;
    }

    bool timeUp() {
        // Reads the clock only at every 1024th node because that costs more than the count. A
        // search may thus overrun its time a little, and one with fewer nodes finishes whatever
        // the limit. Once set, the flag stays set and unwinds the recursion.
        if ((++m_nodes & 1023) == 0 && m_clock.nsecsElapsed() > m_seconds * 1e9) {
            m_outOfTime = true;
        }
        return m_outOfTime;
    }

    // How good a single table looks for the family at depth d: no keep-apart
    // partner there first, then a keep-together partner there, then the
    // tightest fit.
    std::tuple<int, int, int, int> appeal(int d, int t, int m) const {
        int apart = 0;
        int together = 1;
        for (const auto& [other, kind] : m_wishes[static_cast<size_t>(d)]) {
            if (present(other, t)) {
                if (kind == WishKind::Apart) {
                    apart = 1;
                } else {
                    together = 0;
                }
            }
        }
        // The tuple is compared from left to right with the smallest first, which is why a partner
        // to sit with is 0 and its absence 1. The table number at the end settles ties, so the
        // order is the same in each run.
        return {apart, together, m_free[static_cast<size_t>(t)] - m, t};
    }

    // Tries the ways to seat the family at depth d given the families before it, and leaves the
    // tables and m_cur as it found them on return.
    void walk(size_t d) {
        if (timeUp()) {
            return;
        }
        if (d == m_order.size()) {
            if (m_cur < m_best) {
                m_best = m_cur;
                m_bestParts = m_parts;
                m_improved = true;
            }
            return;
        }
        const int n = m_size[d];
        const int allowed = m_allowance - m_cur[0];
        const int most = std::min(n, m_totalFree);
        // Leaving out more than the remaining allowance would end above m_allowance: a family of 5
        // with 2 still allowed must get at least 3 seats.
        const int least = std::max(0, n - allowed);
        // The earlier empty table with the same free seats: empty tables
        // alike are interchangeable, so only the first of them is tried.
        std::vector<int> twin(static_cast<size_t>(m_tables), -1);
        {
            std::map<int, int> lastEmpty;
            for (int t = 0; t < m_tables; ++t) {
                if (m_familiesAt[static_cast<size_t>(t)] == 0) {
                    const auto at = lastEmpty.find(m_free[static_cast<size_t>(t)]);
                    if (at != lastEmpty.end()) {
                        // Twins form a chain: empty tables 2, 5 and 7 with equal seats give 5 the
                        // twin 2 and 7 the twin 5. A split can thus use 2 and 5 but not 2 and 7,
                        // which would be the same seating under other numbers.
                        twin[static_cast<size_t>(t)] = at->second;
                    }
                    lastEmpty[m_free[static_cast<size_t>(t)]] = t;
                }
            }
        }
        const Rank saved = m_cur;
        const auto tryParts = [&](const Parts& parts, int m) {
            place(static_cast<int>(d), parts, m);
            if (promising(d + 1)) {
                walk(d + 1);
            }
            unplace(static_cast<int>(d));
            // Must come after unplace(), whose calls to side() still write to m_cur.
            m_cur = saved;
        };
        for (int m = most; m >= least && !m_outOfTime; --m) {
            if (m == 0) {
                tryParts({}, 0);
                continue;
            }
            for (int k = 1; k <= m && !m_outOfTime; ++k) {
                // Seating the family at k tables costs k - 1 splits, so the bound only grows with
                // k and the first failure rules out the larger k too.
                if (!promising(d, k - 1)) {
                    break;
                }
                if (k == 1) {
                    std::vector<int> tables;
                    for (int t = 0; t < m_tables; ++t) {
                        if (m_free[static_cast<size_t>(t)] >= m &&
                            twin[static_cast<size_t>(t)] < 0) {
                            tables.push_back(t);
                        }
                    }
                    // Trying the likeliest tables first tends to find a good seating early, and a
                    // lower m_best cuts more of what follows.
                    std::sort(tables.begin(), tables.end(), [&](int a, int b) {
                        return appeal(static_cast<int>(d), a, m) <
                               appeal(static_cast<int>(d), b, m);
                    });
                    for (const int t : tables) {
                        if (m_outOfTime) {
                            break;
                        }
                        tryParts({{t, m}}, m);
                    }
                    continue;
                }
                // k tables in number order, each taking at least one.
                Parts parts;
                std::vector<char> chosen(static_cast<size_t>(m_tables), 0);
                const std::function<void(int, int, int)> choose = [&](int from, int left,
                                                                      int partsLeft) {
                    if (m_outOfTime) {
                        return;
                    }
                    if (partsLeft == 0) {
                        if (left == 0) {
                            tryParts(parts, m);
                        }
                        return;
                    }
                    for (int t = from; t < m_tables; ++t) {
                        const int room = m_free[static_cast<size_t>(t)];
                        const int twinOf = twin[static_cast<size_t>(t)];
                        // The twin has the smaller number, so the loop has already passed it and
                        // `chosen` tells whether this selection uses it.
                        if (room == 0 || (twinOf >= 0 && !chosen[static_cast<size_t>(twinOf)])) {
                            continue;
                        }
                        chosen[static_cast<size_t>(t)] = 1;
                        // Holds back one person for each table still to come: 5 people left for 3
                        // tables allow at most 3 here. The largest share is tried first, and
                        // shares that leave people over at the last table are dropped at the top
                        // of choose().
                        for (int take = std::min(room, left - (partsLeft - 1)); take >= 1; --take) {
                            parts.push_back({t, take});
                            choose(t + 1, left - take, partsLeft - 1);
                            parts.pop_back();
                        }
                        chosen[static_cast<size_t>(t)] = 0;
                    }
                };
                choose(0, m, k);
            }
        }
    }

    const Request& m_request;
    Rank m_best;
    double m_seconds;
    int m_tables = 0;
    std::vector<int> m_free;
    int m_totalFree = 0;
    int m_maxFree = 1;
    std::vector<size_t> m_order; // depth -> request index
    std::vector<int> m_size;
    std::vector<int> m_adults;
    std::vector<Side> m_side;
    int m_allowance = 0;
    std::vector<std::vector<std::pair<int, WishKind>>> m_wishes;
    std::vector<int> m_peopleFrom;
    // One flag per depth and table in a single array, with the entry for depth d and table t at d
    // * m_tables + t.
    std::vector<char> m_present;
    std::vector<int> m_familiesAt;
    std::vector<int> m_bride;
    std::vector<int> m_groom;
    std::vector<Parts> m_parts;
    std::vector<Parts> m_bestParts;
    // The rank of the families placed so far, kept up to date by place() so that no node has to
    // recount the seating.
    Rank m_cur{};
    QElapsedTimer m_clock;
    long m_nodes = 0;
    bool m_outOfTime = false;
    bool m_improved = false;
};

} // namespace

// Turns single seats into head counts per family and table. Each seat must name a family and a
// table of the request, since at() throws std::out_of_range for an unknown id.
Counts CountsOf(const Request& request, const std::vector<Seat>& seats) {
    std::map<int, size_t> family;
    std::map<int, size_t> table;
    for (size_t f = 0; f < request.families.size(); ++f) {
        family.emplace(request.families[f].id, f);
    }
    for (size_t t = 0; t < request.tables.size(); ++t) {
        table.emplace(request.tables[t].id, t);
    }
    Counts counts(request.families.size(), std::vector<int>(request.tables.size(), 0));
    for (const Seat& seat : seats) {
        ++counts[family.at(seat.familyId)][table.at(seat.tableId)];
    }
    return counts;
}

// Recounts each term from nothing, so `counts` needs a row per family and a column per table. A
// family of 5 with counts 3, 1, 0 has one person unseated and two parts, which adds 1 to the
// unseated term and 1 to the splits.
Rank RankOf(const Request& request, const Counts& counts) {
    Rank rank{};
    for (size_t f = 0; f < request.families.size(); ++f) {
        const Family& family = request.families[f];
        int seated = 0;
        int parts = 0;
        for (const int n : counts[f]) {
            seated += n;
            parts += n > 0 ? 1 : 0;
        }
        const int adults = Adults(family);
        const int size = static_cast<int>(family.toSeat.size());
        const auto [splits, alone] = PartTerms(parts, adults, size - adults);
        rank[0] += size - seated;
        rank[2] += splits;
        rank[3] += alone;
    }
    for (const WishPair& wish : Pairs(request)) {
        bool share = false;
        for (size_t t = 0; t < request.tables.size(); ++t) {
            share = share || (counts[wish.first][t] > 0 && counts[wish.second][t] > 0);
        }
        if (wish.kind == WishKind::Apart) {
            rank[1] += share ? 1 : 0;
        } else {
            rank[4] += share ? 0 : 1;
        }
    }
    if (!request.sidesMayShare) {
        for (size_t t = 0; t < request.tables.size(); ++t) {
            bool bride = false;
            bool groom = false;
            for (size_t f = 0; f < request.families.size(); ++f) {
                if (counts[f][t] > 0) {
                    bride = bride || request.families[f].side == Side::Bride;
                    groom = groom || request.families[f].side == Side::Groom;
                }
            }
            rank[5] += bride && groom ? 1 : 0;
        }
    }
    return rank;
}

Result Solve(const Request& request, const Rank& incumbent, double seconds) {
    // The solver needs at least one table. With no tables or no families there is nothing to
    // search, so the incumbent comes back as complete and not improved.
    if (request.tables.empty() || request.families.empty()) {
        return {incumbent, true, false, {}, 0};
    }
    return Solver(request, incumbent, seconds).run();
}

} // namespace exactseat
