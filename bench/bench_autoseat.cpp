// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic seating, quality and speed.
//
// Quality: on 200 random small weddings (up to 8 families, 3 tables, a few
// wishes) the planner's seating is compared with the best seating an
// exhaustive search finds by the same rules (most people seated, then fewest
// keep-apart wishes broken, fewest family splits and children without an
// adult, then fewest keep-together wishes broken); on larger weddings with
// the simple baseline (families largest first into the first table with
// room). Both sides are scored here, by code of the benchmark's own.
//
// Realistic weddings of 50 to 600 guests (families of 1 to 9, tables of 6
// to 12 seats at 90 to 120 % of the guests): how often the seating reaches
// the bound no seating can beat on the heavier rules, and the planner's
// slowest time per class.
//
// The same classes against the benchmark's own exact reference
// (support/ExactSeating.h): how often the planner equals it on every rule,
// the mean gap where it does not, and the planner's time, within 1 s at 600
// guests and 2 s at 2,000 families.
//
// Speed: 2,000 families (8,000 members) into 300 tables with 200 wishes, and
// ten times that: the constructed seating against the greedy baseline, and
// the whole planner (its search included) against the constructed seating,
// each the median of alternating pairs in the same run.
#include "support/BenchTools.h"
#include "support/ExactSeating.h"

#include "seating/AutoSeating.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <tuple>

using namespace autoseat;

namespace {

Request Wedding(QRandomGenerator& random, int families, int tables, int minSeats, int maxSeats,
                int maxFamily, int wishes) {
    Request request;
    request.sidesMayShare = random.bounded(2) == 0;
    for (int t = 0; t < tables; ++t) {
        request.tables.push_back({static_cast<std::int16_t>(t + 1),
                                  minSeats + random.bounded(maxSeats - minSeats + 1), 0});
    }
    for (int f = 0; f < families; ++f) {
        Family family;
        family.id = static_cast<std::int16_t>(f + 1);
        family.name = QStringLiteral("F%1").arg(f + 1);
        family.side = static_cast<Side>(random.bounded(3));
        const int size = 1 + random.bounded(maxFamily);
        for (int m = 0; m < size; ++m) {
            family.toSeat.push_back(
                {static_cast<std::int16_t>(m + 1), m >= 2 && random.bounded(2) == 0, {}});
        }
        request.families.push_back(family);
    }
    std::set<std::pair<int, int>> pairs;
    while (static_cast<int>(pairs.size()) < std::min(wishes, families * (families - 1) / 2)) {
        const int a = 1 + random.bounded(families);
        const int b = 1 + random.bounded(families);
        if (a == b || !pairs.insert(std::minmax(a, b)).second) {
            continue;
        }
        request.wishes.push_back({static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                  random.bounded(2) ? WishKind::Apart : WishKind::Together});
    }
    return request;
}

// The benchmark's own scoring: (unseated, apart broken, splits, children
// without an adult, together broken).
using Rank = std::tuple<int, int, int, int, int>;

struct Judged {
    Rank rank;
    int wishesBroken = 0;
};

// seatsAt[f][t]: people of family f (request order) at table t (request order).
Judged Judge(const Request& request, const std::vector<std::vector<int>>& seatsAt) {
    std::map<int, size_t> index;
    for (size_t f = 0; f < request.families.size(); ++f) {
        index[request.families[f].id] = f;
    }
    int unseated = 0;
    int splits = 0;
    int alone = 0;
    for (size_t f = 0; f < request.families.size(); ++f) {
        const Family& family = request.families[f];
        int seated = 0;
        int parts = 0;
        for (const int n : seatsAt[f]) {
            seated += n;
            parts += n > 0 ? 1 : 0;
        }
        int adults = 0;
        for (const Member& m : family.toSeat) {
            adults += m.child ? 0 : 1;
        }
        const int children = static_cast<int>(family.toSeat.size()) - adults;
        unseated += static_cast<int>(family.toSeat.size()) - seated;
        splits += std::max(0, parts - 1);
        if (children > 0 && adults > 0) {
            alone += std::max(0, parts - adults);
        }
    }
    int apart = 0;
    int together = 0;
    for (const Wish& wish : request.wishes) {
        const std::vector<int>& a = seatsAt[index[wish.first]];
        const std::vector<int>& b = seatsAt[index[wish.second]];
        bool share = false;
        for (size_t t = 0; t < a.size(); ++t) {
            share = share || (a[t] > 0 && b[t] > 0);
        }
        if (wish.kind == WishKind::Apart) {
            apart += share ? 1 : 0;
        } else {
            together += share ? 0 : 1;
        }
    }
    return {{unseated, apart, splits, alone, together}, apart + together};
}

std::vector<std::vector<int>> Counts(const Request& request, const std::vector<Seat>& seats) {
    std::map<int, size_t> family;
    std::map<int, size_t> table;
    for (size_t f = 0; f < request.families.size(); ++f) {
        family[request.families[f].id] = f;
    }
    for (size_t t = 0; t < request.tables.size(); ++t) {
        table[request.tables[t].id] = t;
    }
    std::vector<std::vector<int>> counts(request.families.size(),
                                         std::vector<int>(request.tables.size(), 0));
    for (const Seat& seat : seats) {
        ++counts[family[seat.familyId]][table[seat.tableId]];
    }
    return counts;
}

// The part of the rank that can only grow as more families are seated:
// unseated, apart, splits and children alone of the first `decided`
// families.
std::tuple<int, int, int, int> Floor(const Rank& rank) {
    return {std::get<0>(rank), std::get<1>(rank), std::get<2>(rank), std::get<3>(rank)};
}

std::tuple<int, int, int, int> Floor(const Request& request,
                                     const std::vector<std::vector<int>>& counts, size_t decided) {
    Request part;
    part.tables = request.tables;
    part.families.assign(request.families.begin(),
                         request.families.begin() + static_cast<std::ptrdiff_t>(decided));
    std::set<int> known;
    for (const Family& f : part.families) {
        known.insert(f.id);
    }
    for (const Wish& wish : request.wishes) {
        if (wish.kind == WishKind::Apart && known.count(wish.first) && known.count(wish.second)) {
            part.wishes.push_back(wish);
        }
    }
    const std::vector<std::vector<int>> first(
        counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(decided));
    return Floor(Judge(part, first).rank);
}

// Every way to seat the families over the tables (how many of each family
// at each table), each family as many of its people as seats are left (or,
// when there are more people than seats, any number of them),
// pruned only where the part of the rank that can only grow is already
// worse than the best seating found.
Judged Exhaustive(const Request& request) {
    const size_t tables = request.tables.size();
    std::vector<int> room;
    for (const Table& t : request.tables) {
        room.push_back(t.seats - t.taken);
    }
    std::vector<std::vector<int>> counts(request.families.size(), std::vector<int>(tables, 0));
    Judged best{{1 << 30, 0, 0, 0, 0}, 0};
    const std::function<void(size_t)> family = [&](size_t f) {
        if (f == request.families.size()) {
            const Judged judged = Judge(request, counts);
            if (judged.rank < best.rank) {
                best = judged;
            }
            return;
        }
        int free = 0;
        for (const int r : room) {
            free += r;
        }
        int people = 0;
        for (const Family& family : request.families) {
            people += static_cast<int>(family.toSeat.size());
        }
        int seats = 0;
        for (const Table& t : request.tables) {
            seats += t.seats - t.taken;
        }
        const int most = std::min(free, static_cast<int>(request.families[f].toSeat.size()));
        const int least = people > seats ? 0 : most;
        const std::function<void(size_t, int)> table = [&](size_t t, int left) {
            if (t == tables) {
                if (left == 0 && !(Floor(request, counts, f + 1) > Floor(best.rank))) {
                    family(f + 1);
                }
                return;
            }
            for (int n = std::min(left, room[t]); n >= 0; --n) {
                counts[f][t] = n;
                room[t] -= n;
                table(t + 1, left - n);
                room[t] += n;
                counts[f][t] = 0;
            }
        };
        for (int want = most; want >= least; --want) {
            table(0, want);
        }
    };
    family(0);
    return best;
}

void Quality() {
    QRandomGenerator random(2026);
    int worse = 0;
    int plannerBroken = 0;
    int bestBroken = 0;
    int wishes = 0;
    for (int i = 0; i < 200; ++i) {
        // Weddings whose guests all fit: who would go without a seat is not
        // what is compared here.
        Request request;
        int people = 0;
        int seats = 0;
        do {
            request = Wedding(random, 2 + random.bounded(7), 3, 3, 8, 4, random.bounded(5));
            people = 0;
            seats = 0;
            for (const Family& f : request.families) {
                people += static_cast<int>(f.toSeat.size());
            }
            for (const Table& t : request.tables) {
                seats += t.seats;
            }
        } while (people > seats);
        const Judged planner = Judge(request, Counts(request, PlanSeating(request).seats));
        const Judged best = Exhaustive(request);
        wishes += static_cast<int>(request.wishes.size());
        plannerBroken += planner.wishesBroken;
        bestBroken += best.wishesBroken;
        if (planner.wishesBroken > best.wishesBroken || best.rank < planner.rank) {
            ++worse;
        }
    }
    std::printf("small weddings: 200, wishes %d; broken: planner %d, exhaustive best %d; "
                "planner worse in %d cases\n",
                wishes, plannerBroken, bestBroken, worse);

    for (const auto& [families, tables] :
         {std::pair{60, 12}, std::pair{200, 30}, std::pair{600, 80}}) {
        int met = 0;
        int greedyMet = 0;
        int total = 0;
        int worseCases = 0;
        for (int i = 0; i < 20; ++i) {
            const Request request = Wedding(random, families, tables, 6, 12, 6, families / 4);
            const Judged planner = Judge(request, Counts(request, PlanSeating(request).seats));
            const Judged greedy = Judge(request, Counts(request, GreedySeating(request)));
            total += static_cast<int>(request.wishes.size());
            met += static_cast<int>(request.wishes.size()) - planner.wishesBroken;
            greedyMet += static_cast<int>(request.wishes.size()) - greedy.wishesBroken;
            worseCases += planner.wishesBroken > greedy.wishesBroken ? 1 : 0;
        }
        std::printf("%4d families, %3d tables (20 weddings): wishes met: planner %.1f%%, "
                    "baseline %.1f%%; planner worse in %d\n",
                    families, tables, 100.0 * met / std::max(total, 1),
                    100.0 * greedyMet / std::max(total, 1), worseCases);
    }
}

// Realistic weddings: guests in families of 1 to 9, tables of 6 to 12
// seats adding up to a share of the guests, keep-together and keep-apart
// wishes at a rate per family, sides sharing tables or not.
Request Realistic(QRandomGenerator& random, int guests, int seatPercent, double wishRate,
                  bool sidesMayShare) {
    Request request;
    request.sidesMayShare = sidesMayShare;
    int people = 0;
    while (people < guests) {
        Family family;
        family.id = static_cast<std::int16_t>(request.families.size() + 1);
        family.name = QStringLiteral("F%1").arg(family.id);
        family.side = static_cast<Side>(random.bounded(3));
        const int size = std::min(1 + random.bounded(9), guests - people);
        for (int m = 0; m < size; ++m) {
            family.toSeat.push_back(
                {static_cast<std::int16_t>(m + 1), m >= 2 && random.bounded(2) == 0, {}});
        }
        people += size;
        request.families.push_back(family);
    }
    const int seats = guests * seatPercent / 100;
    int total = 0;
    while (total < seats) {
        const int n = std::min(6 + random.bounded(7), seats - total);
        request.tables.push_back({static_cast<std::int16_t>(request.tables.size() + 1), n, 0});
        total += n;
    }
    const int families = static_cast<int>(request.families.size());
    const int wishes = static_cast<int>(wishRate * families + 0.5);
    std::set<std::pair<int, int>> pairs;
    while (static_cast<int>(pairs.size()) < wishes) {
        const int a = 1 + random.bounded(families);
        const int b = 1 + random.bounded(families);
        if (a == b || !pairs.insert(std::minmax(a, b)).second) {
            continue;
        }
        request.wishes.push_back({static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                  random.bounded(2) ? WishKind::Apart : WishKind::Together});
    }
    return request;
}

// Per class of realistic weddings: how often the planner's seating is
// proven the best on the heavier rules, against the bound that the most
// people the seats allow are seated with no keep-apart wish broken and no
// family split (a seating reaching it cannot be beaten on those rules);
// the mean keep-apart wishes broken and splits, and the planner's slowest
// time. Each class: both wish rates and both side settings, three weddings
// each.
// The planner on the twelve realistic weddings of one class, drawn from
// `random` in this order: both wish rates, sides sharing and not, three of
// each. visit sees each wedding with its plan; `slowest` is raised to the
// longest plan in milliseconds.
void PlanRealistic(QRandomGenerator& random, int guests, int percent, double& slowest,
                   const std::function<void(const Request&, const Plan&)>& visit) {
    for (const double rate : {0.05, 0.2}) {
        for (const bool share : {true, false}) {
            for (int i = 0; i < 3; ++i) {
                const Request request = Realistic(random, guests, percent, rate, share);
                QElapsedTimer clock;
                clock.start();
                const Plan plan = PlanSeating(request);
                slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
                visit(request, plan);
            }
        }
    }
}

void Classes() {
    std::printf("\nRealistic weddings (12 per class): share at the bound on people seated, "
                "keep-apart and splits; mean apart broken, mean splits; slowest plan\n");
    QRandomGenerator random(4096);
    for (const int guests : {50, 150, 300, 600}) {
        for (const int percent : {90, 100, 105, 120}) {
            int atBound = 0;
            int count = 0;
            double apart = 0;
            double splits = 0;
            double slowest = 0;
            PlanRealistic(random, guests, percent, slowest,
                          [&](const Request& request, const Plan& plan) {
                              const Judged judged = Judge(request, Counts(request, plan.seats));
                              int seats = 0;
                              for (const Table& t : request.tables) {
                                  seats += t.seats;
                              }
                              const int unseatedBound = std::max(0, guests - seats);
                              ++count;
                              apart += std::get<1>(judged.rank);
                              splits += std::get<2>(judged.rank);
                              atBound += std::get<0>(judged.rank) == unseatedBound &&
                                                 std::get<1>(judged.rank) == 0 &&
                                                 std::get<2>(judged.rank) == 0
                                             ? 1
                                             : 0;
                          });
            std::printf("  %3d guests, seats %3d%%: at bound %2d/%d, apart %.2f, splits %.2f, "
                        "slowest %.1f ms\n",
                        guests, percent, atBound, count, apart / count, splits / count, slowest);
        }
    }
}

// The planner against the benchmark's exact reference (support/ExactSeating.h,
// a branch and bound by the same rules, heaviest first, given the planner's
// seating as the one to beat and a time limit per wedding) on realistic
// weddings: per class of guests and seats, both wish rates and both side
// settings, three weddings each. Printed per class: on how many weddings the
// search went through every seating in time, how often the planner then
// equals it on every rule, and the mean gap on each rule where it does not;
// where the search ran out of time, how often it still found a better
// seating. Goal: never worse where the search completes, up to 150 guests;
// at 300 and 600 guests no keep-apart wish broken that a seating found
// keeps, and splits within one of the best known. Also the planner's slowest
// time (at most 1 s) and that it gives the same seating for the same
// wedding with its lists in another order.
bool AgainstExact() {
    std::printf("\nAgainst the exact reference (12 weddings per class; rules: unseated, apart, "
                "splits, children alone, together, mixed tables)\n");
    QRandomGenerator random(8128);
    bool allOk = true;
    for (const int guests : {50, 150, 300, 600}) {
        const double limit = guests <= 150 ? 2.0 : 1.0;
        for (const int percent : {90, 100, 105, 120}) {
            int complete = 0;
            int equal = 0;
            int beaten = 0;        // incomplete searches that found a better seating
            int apartMissed = 0;   // keep-apart broken that a seating found keeps
            int splitsOverOne = 0; // splits more than one over the best known
            int orderChanged = 0;
            int worseDone = 0; // worse than a search that went through every seating
            std::array<double, 6> gap{};
            int gaps = 0;
            double slowest = 0;
            PlanRealistic(
                random, guests, percent, slowest, [&](const Request& request, const Plan& plan) {
                    Request reordered = request;
                    std::reverse(reordered.families.begin(), reordered.families.end());
                    std::reverse(reordered.tables.begin(), reordered.tables.end());
                    std::reverse(reordered.wishes.begin(), reordered.wishes.end());
                    orderChanged += PlanSeating(reordered).seats == plan.seats ? 0 : 1;
                    const exactseat::Rank ours =
                        exactseat::RankOf(request, exactseat::CountsOf(request, plan.seats));
                    const exactseat::Result exact = exactseat::Solve(request, ours, limit);
                    complete += exact.complete ? 1 : 0;
                    if (exact.complete && !exact.improved) {
                        ++equal;
                    }
                    if (!exact.complete && exact.improved) {
                        ++beaten;
                    }
                    worseDone += exact.complete && exact.improved ? 1 : 0;
                    if (exact.improved) {
                        ++gaps;
                        for (size_t r = 0; r < gap.size(); ++r) {
                            gap[r] += ours[r] - exact.best[r];
                        }
                        apartMissed += ours[1] > exact.best[1] ? 1 : 0;
                        splitsOverOne +=
                            ours[1] == exact.best[1] && ours[2] > exact.best[2] + 1 ? 1 : 0;
                    }
                });
            const bool ok = guests <= 150 ? worseDone == 0 : apartMissed == 0 && splitsOverOne == 0;
            allOk = allOk && ok && orderChanged == 0 && slowest <= 1000;
            std::printf("  %3d guests, seats %3d%%: exact done %2d/12, planner equal %2d/%d; "
                        "not done and beaten %d; mean gap where worse (%d):",
                        guests, percent, complete, equal, complete, beaten, gaps);
            for (const double g : gap) {
                std::printf(" %+.2f", gaps > 0 ? g / gaps : 0.0);
            }
            std::printf("; apart missed %d, splits over one %d; order changed %d; slowest "
                        "%.1f ms %s\n",
                        apartMissed, splitsOverOne, orderChanged, slowest, ok ? "ok" : "SHORT");
            TableRow(QStringLiteral("vs exact\t%1 guests %2%\tequal %3/%4\t-\t%5\t%6")
                         .arg(guests)
                         .arg(percent)
                         .arg(equal)
                         .arg(complete)
                         .arg(guests <= 150 ? QStringLiteral("never worse")
                                            : QStringLiteral("apart, splits+1"))
                         .arg(ok ? "ok" : "SHORT"));
        }
    }
    return allOk;
}

// The planner's slowest time on weddings of about 2,000 families (every
// seats share, wish rate and side setting once): at most 2 s each.
bool LargestWeddings() {
    QRandomGenerator random(2000);
    double slowest = 0;
    int families = 0;
    for (const int percent : {90, 100, 105, 120}) {
        for (const double rate : {0.05, 0.2}) {
            for (const bool share : {true, false}) {
                const Request request = Realistic(random, 10'000, percent, rate, share);
                families = std::max(families, static_cast<int>(request.families.size()));
                QElapsedTimer clock;
                clock.start();
                const Plan plan = PlanSeating(request);
                slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
                if (plan.tables.empty()) {
                    std::printf("  no tables planned\n");
                }
            }
        }
    }
    const bool ok = slowest <= 2000;
    std::printf("  up to %d families (10,000 guests): slowest plan %.1f ms (target <= 2000) %s\n",
                families, slowest, ok ? "ok" : "OVER");
    TableRow(QStringLiteral("largest plan\t%1 families\t%2 ms\t-\t<= 2000\t%3")
                 .arg(families)
                 .arg(slowest, 0, 'f', 1)
                 .arg(ok ? "ok" : "OVER"));
    return ok;
}

// Speed on 2,000 and 20,000 families, on three seeds, in two parts:
//   the constructed seating (the first valid one, whose cost grows with the
//   wedding) against the greedy baseline: ten times the guests may cost at
//   most eleven times the time on every seed, and 20,000 families must be
//   seated within 100 ms;
//   the whole planner, the search within its budget of placements
//   included, against the constructed seating alone. The search's budget
//   is a count of placements, the same total for 2,000 families and more,
//   so its time says how far the search got, not how the planner grows.
void Speed(int pairs) {
    for (const quint32 seed : {300u, 301u, 302u}) {
        Paired first[2];
        std::size_t sink = 0;
        for (int i = 0; i < 2; ++i) {
            const int scale = i == 0 ? 1 : 10;
            QRandomGenerator random(seed);
            // Families of 1 to 7 (4 on average) at tables of 24 to 32 seats.
            const Request request =
                Wedding(random, 2000 * scale, 300 * scale, 24, 32, 7, 200 * scale);
            first[i] = MeasureWorkPairs(
                pairs, [&] { sink += ConstructedSeating(request).seats.size(); },
                [&] { sink += GreedySeating(request).size(); });
            const Paired whole = MeasureWorkPairs(
                pairs, [&] { sink += PlanSeating(request).seats.size(); },
                [&] { sink += ConstructedSeating(request).seats.size(); });
            const QString name = QStringLiteral("seed %1").arg(seed);
            std::printf("  constructed seating, against the greedy baseline:\n");
            PrintRatio(qPrintable(name), 2000 * scale, "families", first[i], 0, false);
            std::printf("  whole planner, search budget %ld placements, against the constructed "
                        "seating:\n",
                        SearchBudget(request));
            PrintRatio(qPrintable(name), 2000 * scale, "families", whole, 0, false);
        }
        if (sink == 0) {
            std::printf("  nothing seated\n");
        }
        PrintScaling(qPrintable(QStringLiteral("seed %1").arg(seed)), 2000, 20000, "families",
                     first[0].ours, first[1].ours, 11);
        std::printf("  constructed seating of 20000 families in %.1f ms (target <= 100) %s\n",
                    first[1].ours, first[1].ours <= 100 ? "ok" : "OVER");
    }
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = PairCount(argc, argv);
    Quality();
    Classes();
    const bool exactOk = AgainstExact();
    const bool largestOk = LargestWeddings();
    std::printf("\nSpeed (median of %d alternating pairs):\n", pairs);
    Speed(pairs);
    return exactOk && largestOk ? 0 : 2;
}
