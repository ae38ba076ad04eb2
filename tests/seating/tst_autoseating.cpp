// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic seating planner on plain values: small weddings with known
// best seatings, the texts of what could not be met, and the same seating
// for the same wedding however its lists are ordered.
#include "seating/AutoSeating.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

using namespace autoseat;

namespace {

// Tables as "id:seats" or "id:seats/taken", families as "Name adults[+children]
// [b|g] [@table...]" (b, g: guests of the bride, of the groom; @n: members
// already seated at table n, who stay), wishes as "Name+Name" (together) or
// "Name-Name" (apart; names without a hyphen).
Request MakeRequest(const QString& tables, const QStringList& families, const QStringList& wishes,
                    bool sidesMayShare = true) {
    // Nothing is validated here: a row must have the exact shape described above, as `idSeats[1]`
    // and `words[1]` are read without a check on the list's length.
    Request request;
    request.sidesMayShare = sidesMayShare;
    // Tables keep the order in which they are written, so a row such as "7:8 3:8 5:8" hands the
    // planner an unsorted list.
    for (const QString& entry : tables.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList idSeats = entry.split(QLatin1Char(':'));
        const QStringList seatsTaken = idSeats[1].split(QLatin1Char('/'));
        // "1:4/3" becomes table 1 with 4 seats of which 3 are taken, leaving one free; without the
        // slash the taken count is 0.
        request.tables.push_back({static_cast<std::int16_t>(idSeats[0].toInt()),
                                  seatsTaken[0].toInt(),
                                  seatsTaken.size() > 1 ? seatsTaken[1].toInt() : 0});
    }
    // Family ids count from 1 in list order, so the order of a row's families also fixes their
    // ids, and with them any choice the planner makes by id.
    std::int16_t id = 0;
    for (const QString& entry : families) {
        const QStringList words = entry.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Family family;
        family.id = ++id;
        family.name = words[0];
        const QStringList counts = words[1].split(QLatin1Char('+'));
        // "2+3" means two adults and three children, and "0" leaves `toSeat` empty, which is how a
        // row describes a family with nobody left to place.
        const int adults = counts[0].toInt();
        const int children = counts.size() > 1 ? counts[1].toInt() : 0;
        std::int16_t member = 0;
        // Adults get the lowest member ids and children the ones after them: "2+3" gives adults 1
        // and 2, then children 3, 4 and 5. Ids restart at 1 in each family, so a member is
        // identified only by family id and member id together.
        for (int i = 0; i < adults + children; ++i) {
            family.toSeat.push_back({++member, i >= adults, {}});
        }
        for (const QString& word : words.mid(2)) {
            if (word == QLatin1String("b")) {
                family.side = Side::Bride;
            } else if (word == QLatin1String("g")) {
                family.side = Side::Groom;
            } else if (word.startsWith(QLatin1Char('@'))) {
                // This records where the family already sits but doesn't touch the table's taken
                // count. The row has to include those people itself, as "1:6/2" does for "Abe 0
                // @1" and "Chu 0 @1".
                family.seatedAt.push_back(static_cast<std::int16_t>(word.mid(1).toInt()));
            }
        }
        request.families.push_back(family);
    }
    // Must run after the families are filled in. An unknown name gives -1, an id no family here
    // has, which lets a row hand the planner a wish that points nowhere. The cast on -1 is needed
    // because both returns of the lambda must deduce the same type.
    const auto idOf = [&](const QString& name) {
        for (const Family& family : request.families) {
            if (family.name == name) {
                return family.id;
            }
        }
        return std::int16_t(-1);
    };
    for (const QString& entry : wishes) {
        // The plus sign decides, and the entry is split on that sign alone. So
        // "Lindqvist+Núñez-Gómez" yields two names despite the hyphen, whereas a hyphenated name
        // in a keep-apart entry would be cut into extra pieces.
        const bool apart = !entry.contains(QLatin1Char('+'));
        const QStringList pair = entry.split(apart ? QLatin1Char('-') : QLatin1Char('+'));
        request.wishes.push_back(
            {idOf(pair[0]), idOf(pair[1]), apart ? WishKind::Apart : WishKind::Together});
    }
    return request;
}

// "Name=t1,t2 ..." for every family with a new seat, in family order.
QString Describe(const Request& request, const std::vector<Seat>& seats) {
    QStringList out;
    for (const Family& family : request.families) {
        // A set, so a table shared by several members is named once and the numbers come out
        // ascending. How many members sit at each table is lost: a family of 4 with only 3 seated
        // at table 1 still reads "Amsel=1".
        std::set<int> tables;
        for (const Seat& seat : seats) {
            if (seat.familyId == family.id) {
                tables.insert(seat.tableId);
            }
        }
        if (tables.empty()) {
            continue;
        }
        QStringList numbers;
        for (const int t : tables) {
            numbers << QString::number(t);
        }
        out << family.name + QLatin1Char('=') + numbers.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char(' '));
}

// What every seating must hold: no table over its seats, nobody seated
// twice or seated who was not to be, every part of a split family that has
// a child also has an adult when the family has adults enough.
void CheckSound(const Request& request, const Plan& plan) {
    // Recounts every table from the request, starting at the seats already taken. The checks below
    // return only from this function when they fail, so a caller that wants to stop has to ask
    // `QTest::currentTestFailed()` itself.
    std::map<int, int> used;
    for (const Table& table : request.tables) {
        used[table.id] = table.taken;
    }
    std::set<std::pair<int, int>> seen;
    for (const Seat& seat : plan.seats) {
        // Has to come before the increment, because `used[...]` would create an entry for an
        // unknown table and hide the mistake.
        QVERIFY2(used.count(seat.tableId), "seat at a table that is not in the plan");
        ++used[seat.tableId];
        QVERIFY2(seen.insert({seat.familyId, seat.memberId}).second, "member seated twice");
    }
    for (const Table& table : request.tables) {
        // A table may arrive with more taken than it has seats, and that is not the planner's
        // doing. With 4 seats and 5 taken the limit is 5, so the table passes only if nobody was
        // added.
        QVERIFY2(used[table.id] <= std::max(table.seats, table.taken),
                 qPrintable(QStringLiteral("table %1 over its seats").arg(table.id)));
    }
    // The plan's own figure for a table includes the seats taken beforehand, so it has to equal
    // the recount and not just the number of new seats.
    for (const TableUse& use : plan.tables) {
        QCOMPARE(use.used, used[use.id]);
    }
    for (const Family& family : request.families) {
        std::map<int, std::pair<int, int>> parts; // table -> (adults, children)
        int adults = 0;
        // Counts the adults still to be placed, whether or not the plan found them a seat;
        // relatives who already sit somewhere are not included.
        for (const Member& member : family.toSeat) {
            adults += member.child ? 0 : 1;
        }
        for (const Seat& seat : plan.seats) {
            if (seat.familyId != family.id) {
                continue;
            }
            const auto member =
                std::find_if(family.toSeat.begin(), family.toSeat.end(),
                             [&](const Member& m) { return m.id == seat.memberId; });
            // Also guards the next line, which dereferences `member`: the macro returns from the
            // function when the search came up empty.
            QVERIFY2(member != family.toSeat.end(), "seated a member who was not to be placed");
            (member->child ? parts[seat.tableId].second : parts[seat.tableId].first) += 1;
        }
        // The rule binds only when there are at least as many adults as parts. Two adults and
        // three children over two tables need an adult beside the children at each; one adult with
        // children over two tables is exempt, since one part must do without.
        if (static_cast<int>(parts.size()) <= adults) {
            for (const auto& [table, part] : parts) {
                QVERIFY2(part.second == 0 || part.first > 0,
                         qPrintable(family.name + QStringLiteral(": child without an adult")));
            }
        }
    }
}

// The sequence of draws from `random` determines the wedding, so adding, removing or reordering a
// draw changes this request and all later ones made from the same seed.
Request RandomRequest(QRandomGenerator& random, int families, int tables, int wishes) {
    Request request;
    request.sidesMayShare = random.bounded(2) == 0;
    for (int t = 0; t < tables; ++t) {
        // `bounded(5)` gives 0 to 4, so tables have 4 to 8 seats, none taken.
        request.tables.push_back({static_cast<std::int16_t>(t + 1), 4 + random.bounded(5), 0});
    }
    for (int f = 0; f < families; ++f) {
        Family family;
        family.id = static_cast<std::int16_t>(f + 1);
        family.name = QStringLiteral("F%1").arg(f + 1);
        // Casts 0, 1 or 2 to the enum, which ties this line to the numeric values of `Side`.
        family.side = static_cast<Side>(random.bounded(3));
        const int size = 1 + random.bounded(5);
        for (int m = 0; m < size; ++m) {
            // Families have 1 to 5 members and the first two are adults, so a family with children
            // has at least two adults. The draw sits behind `m >= 2`, so it isn't made for those
            // two.
            family.toSeat.push_back(
                {static_cast<std::int16_t>(m + 1), m >= 2 && random.bounded(2) == 0, {}});
        }
        request.families.push_back(family);
    }
    for (int w = 0; w < wishes; ++w) {
        // Both ids name existing families, but they may be equal, and the same pair may come up
        // twice or be wished both together and apart. The random weddings therefore include
        // pointless and contradictory wishes.
        const auto a = static_cast<std::int16_t>(1 + random.bounded(families));
        const auto b = static_cast<std::int16_t>(1 + random.bounded(families));
        request.wishes.push_back({a, b, random.bounded(2) ? WishKind::Apart : WishKind::Together});
    }
    return request;
}

} // namespace

// Two kinds of test share this class. The slots with a `_data` partner run once per row of fixed
// input and compare against expected results; the others draw weddings from a fixed seed and check
// properties that must hold whatever the best seating is. Qt Test pairs a slot with its data by
// name, so the two must be renamed together.
class TestAutoSeating : public QObject {
    Q_OBJECT

  private slots:
    void knownBest_data();
    void knownBest();
    void sameSeatingWhateverTheOrder();
    void neverWorseThanTheGreedyBaseline();
    void searchStartsFromTheConstructedSeating();
    void bestTheRulesAllow_data();
    void bestTheRulesAllow();
    void notesCallForcedOnlyWhatIs_data();
    void notesCallForcedOnlyWhatIs();
};

// Each row streams its values in the order of these columns, and `knownBest` fetches them by name
// and type, so a changed column must be changed in both places.
void TestAutoSeating::knownBest_data() {
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("wishes");
    QTest::addColumn<bool>("sidesMayShare");
    QTest::addColumn<QString>("seating");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("family too big for any table")
        << "3:4 4:4" << QStringList{"Nakamura 5"} << QStringList{} << true << "Nakamura=3,4"
        << QStringList{"Nakamura (5) split over tables 3 and 4: no table has 5 free seats"};
    // Placing Lee at table 1 first would split the family of 5 over a table of 4. Lee has to skip
    // to the table of 6, which leaves table 1 an exact fit for Ode.
    QTest::newRow("a family that fits is never split")
        << "1:4 2:6" << QStringList{"Lee 5", "Ode 4"} << QStringList{} << true << "Lee=2 Ode=1"
        << QStringList{};
    // The expected string shows only the two tables. That each part has one of the two adults is
    // verified by `CheckSound`.
    QTest::newRow("children kept with an adult")
        << "1:3 2:3" << QStringList{"Ito 2+3"} << QStringList{} << true << "Ito=1,2"
        << QStringList{"Ito (5) split over tables 1 and 2: no table has 5 free seats"};
    // Two tables suffice only if table 3 is one of them: 2 + 6 = 8 seats, while the other three
    // tables together have 6. Of the equally good pairs the row expects the one with the lowest
    // numbers.
    QTest::newRow("split over as few tables as possible")
        << "1:2 2:2 3:6 4:2" << QStringList{"Park 7"} << QStringList{} << true << "Park=1,3"
        << QStringList{"Park (7) split over tables 1 and 3: no table has 7 free seats"};
    QTest::newRow("keep-apart impossible to meet, reported")
        << "2:8" << QStringList{"Bennett 2", "Okafor 2"} << QStringList{"Bennett-Okafor"} << true
        << "Bennett=2 Okafor=2"
        << QStringList{"Keep apart: Bennett and Okafor both at table 2: there is no other table"};
    // Filling table 1 first would seat Adler and Brandt there together, 2 + 2 in 4 seats. The
    // expected seating puts Cole in between and Brandt at table 2.
    QTest::newRow("keep-apart met where first fit would break it")
        << "1:4 2:4" << QStringList{"Adler 2", "Brandt 2", "Cole 2", "Dietz 2"}
        << QStringList{"Adler-Brandt"} << true << "Adler=1 Brandt=2 Cole=1 Dietz=2"
        << QStringList{};
    // Six guests fill six seats and the Amsel family of 4 exceeds a table of 3, so it has members
    // at both tables wherever Berg sits. The wish can't be met without leaving someone out.
    QTest::newRow("keep-apart outweighs keeping a family whole")
        << "1:3 2:3" << QStringList{"Amsel 4", "Berg 2"} << QStringList{"Amsel-Berg"} << true
        << "Amsel=1,2 Berg=2"
        << QStringList{"Amsel (4) split over tables 1 and 2: no table has 4 free seats",
                       "Keep apart: Amsel and Berg both at table 2: no other table had 2 free "
                       "seats for the Berg family"};
    // First fit gives Abe table 1, Bose table 2 and Chu the last two seats at table 1, away from
    // Bose. Leaving Abe at table 1 and moving Chu would also meet the wish, so the row pins down
    // which of the two equal seatings is chosen.
    QTest::newRow("keep-together beats first fit")
        << "1:6 2:6" << QStringList{"Abe 4", "Bose 4", "Chu 2"} << QStringList{"Bose+Chu"} << true
        << "Abe=2 Bose=1 Chu=1" << QStringList{};
    // Abe and Bose are 8 people and a table has 6 seats, so they could share one only by splitting
    // a family. The row expects the wish to give way.
    QTest::newRow("keep-together never splits a family")
        << "1:6 2:6" << QStringList{"Abe 5", "Bose 3", "Chu 3"} << QStringList{"Abe+Bose"} << true
        << "Abe=1 Bose=2 Chu=2"
        << QStringList{"Keep together: Abe and Bose at different tables: table 1 had 1 free "
                       "seat, the Bose family is 3"};
    QTest::newRow("keep-together without room at either table")
        << "1:4 2:4" << QStringList{"Lindqvist 3", "Núñez-Gómez 3"}
        << QStringList{"Lindqvist+Núñez-Gómez"} << true << "Lindqvist=1 Núñez-Gómez=2"
        << QStringList{"Keep together: Lindqvist and Núñez-Gómez at different tables: table 1 had "
                       "1 free seat, the Núñez-Gómez family is 3"};
    // Table 1 has 4 free seats and Bose needs 2, so room is not the obstacle. Chu sits there too,
    // and the note must name the keep-apart wish instead of the seats.
    QTest::newRow("keep-together against a keep-apart at the partner's table")
        << "1:6/2 2:6" << QStringList{"Abe 0 @1", "Chu 0 @1", "Bose 2"}
        << QStringList{"Abe+Bose", "Bose-Chu"} << true << "Bose=2"
        << QStringList{"Keep together: Abe and Bose at different tables: the Bose family is to "
                       "be kept apart from guests at table 1"};
    // Abe and Chu are fixed at different tables with 5 free seats each, so Bose can join only one
    // of them. One wish is lost either way, and the tie goes to table 1.
    QTest::newRow("keep-together against another keep-together")
        << "1:6/1 2:6/1" << QStringList{"Abe 0 @1", "Bose 2", "Chu 0 @2"}
        << QStringList{"Abe+Bose", "Bose+Chu"} << true << "Bose=1"
        << QStringList{"Keep together: Bose and Chu at different tables: moving the Bose family "
                       "would break another wish"};
    // Nobody is left to place, so the seating is the empty string, yet both wishes that the fixed
    // seats break still have to be reported.
    QTest::newRow("wishes of families already seated")
        << "1:4/2 2:4/1" << QStringList{"Abe 0 @1", "Bose 0 @2", "Chu 0 @1"}
        << QStringList{"Abe+Bose", "Abe-Chu"} << true << ""
        << QStringList{"Keep together: Abe and Bose at different tables: both families already "
                       "had their seats",
                       "Keep apart: Abe and Chu both at table 1: both families already had their "
                       "seats there"};
    QTest::newRow("keep-apart with every other table holding another partner")
        << "1:4/1 2:4/1" << QStringList{"Abe 0 @1", "Bose 0 @2", "Chu 2"}
        << QStringList{"Abe-Chu", "Bose-Chu"} << true << "Chu=1"
        << QStringList{"Keep apart: Abe and Chu both at table 1: every other table with room "
                       "seats guests the Chu family is to be kept apart from"};
    // Amato and Bauer are of different sides, so meeting their wish mixes table 1 even though
    // sides may not share. Costa and Duval then get a table each, which keeps the mixing to one
    // table.
    QTest::newRow("keep-together across sides")
        << "1:4 2:4 3:4" << QStringList{"Amato 2 b", "Bauer 2 g", "Costa 2 b", "Duval 2 g"}
        << QStringList{"Amato+Bauer"} << false << "Amato=1 Bauer=1 Costa=2 Duval=3"
        << QStringList{"Table 1 seats guests of both the bride and the groom"};
    // The same four families as in the next row, which differs only in the flag. Here Costa skips
    // past Bauer to join Amato, while the next row simply fills table 1 and then table 2.
    QTest::newRow("sides kept apart when they may not share")
        << "1:4 2:4" << QStringList{"Amato 2 b", "Bauer 2 g", "Costa 2 b", "Duval 2 g"}
        << QStringList{} << false << "Amato=1 Bauer=2 Costa=1 Duval=2" << QStringList{};
    QTest::newRow("sides share when they may")
        << "1:4 2:4" << QStringList{"Amato 2 b", "Bauer 2 g", "Costa 2 b", "Duval 2 g"}
        << QStringList{} << true << "Amato=1 Bauer=1 Costa=2 Duval=2" << QStringList{};
    // The one free seat at table 1 has to go to Zell, who wishes to be with Xu. Yates, a family of
    // 2, wouldn't fit there whole.
    QTest::newRow("tables already partly full")
        << "1:4/3 2:4" << QStringList{"Xu 0 @1", "Yates 2", "Zell 1"} << QStringList{"Zell+Xu"}
        << true << "Yates=2 Zell=1" << QStringList{};
    QTest::newRow("the rest of a family joins its seated members")
        << "1:4/2 2:4" << QStringList{"Wolf 2 @1"} << QStringList{} << true << "Wolf=1"
        << QStringList{};
    QTest::newRow("zero free seats")
        << "1:2/2" << QStringList{"Amsel 2", "Berg 1"} << QStringList{} << true << ""
        << QStringList{"Amsel (2) not seated: no free seats", "Berg (1) not seated: no free seats"};
    // Three of the four get a seat. The seating string looks the same as if all were seated, so
    // only the note shows that one was left out.
    QTest::newRow("more people than seats: as many as fit")
        << "1:3" << QStringList{"Amsel 4"} << QStringList{} << true << "Amsel=1"
        << QStringList{"Amsel (4): 1 not seated: no free seats"};
    QTest::newRow("tables filled in number order")
        << "7:8 3:8 5:8" << QStringList{"Amsel 2", "Berg 3"} << QStringList{} << true
        << "Amsel=3 Berg=3" << QStringList{};
    // "Nobody" resolves to id -1 and the second wish pairs a family with itself. Both must be
    // dropped without a note.
    QTest::newRow("wishes on unknown families are left out")
        << "1:8" << QStringList{"Amsel 2"} << QStringList{"Amsel-Nobody", "Amsel+Amsel"} << true
        << "Amsel=1" << QStringList{};
}

void TestAutoSeating::knownBest() {
    QFETCH(QString, tables);
    QFETCH(QStringList, families);
    QFETCH(QStringList, wishes);
    QFETCH(bool, sidesMayShare);
    QFETCH(QString, seating);
    QFETCH(QStringList, problems);

    const Request request = MakeRequest(tables, families, wishes, sidesMayShare);
    const Plan plan = PlanSeating(request);
    CheckSound(request, plan);
    // A failed check inside `CheckSound` returns only to this point, and comparing texts for an
    // unsound plan would only add noise.
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(Describe(request, plan.seats), seating);
    QCOMPARE(plan.problems, problems);
    // Scores the finished seats afresh, so a score that drifted from the actual seating while the
    // planner worked would show up here.
    QCOMPARE(ScoreSeating(request, plan.seats), plan.score);
}

void TestAutoSeating::sameSeatingWhateverTheOrder() {
    QRandomGenerator random(16);
    for (int round = 0; round < 30; ++round) {
        // Weddings of 6 to 45 families at 2 to 9 tables, with 0 to 11 wishes.
        const Request request = RandomRequest(random, 6 + random.bounded(40), 2 + random.bounded(8),
                                              random.bounded(12));
        const Plan first = PlanSeating(request);
        CheckSound(request, first);
        Request shuffled = request;
        // Reversing moves every entry but leaves the ids alone, so a planner that settled ties by
        // list position would give a different seating.
        std::reverse(shuffled.families.begin(), shuffled.families.end());
        std::reverse(shuffled.tables.begin(), shuffled.tables.end());
        std::reverse(shuffled.wishes.begin(), shuffled.wishes.end());
        const Plan again = PlanSeating(request);
        const Plan reordered = PlanSeating(shuffled);
        // Planning the unchanged request again catches results that depend on state left over from
        // an earlier call. The comparison covers the order of the seats as well, not just who sits
        // where.
        QVERIFY(first.seats == again.seats);
        QVERIFY2(first.seats == reordered.seats, qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(first.problems, reordered.problems);
    }
}

void TestAutoSeating::neverWorseThanTheGreedyBaseline() {
    QRandomGenerator random(1604);
    for (int round = 0; round < 40; ++round) {
        const Request request = RandomRequest(random, 10 + random.bounded(60),
                                              3 + random.bounded(12), random.bounded(20));
        const Plan plan = PlanSeating(request);
        CheckSound(request, plan);
        const Score greedy = ScoreSeating(request, GreedySeating(request));
        // A lower score is better. The negated comparison lets a tie pass and fails only when the
        // greedy seating is strictly better.
        QVERIFY2(!(greedy < plan.score), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// The constructed seating is a whole seating of its own (sound, scored as it
// stands, never worse than the greedy baseline), and the planner's search
// starts from it: the planner's seating is never worse, and on some of
// these weddings the search finds a better one than the construction.
void TestAutoSeating::searchStartsFromTheConstructedSeating() {
    QRandomGenerator random(2207);
    // Counts the rounds in which the search strictly improves on its start. The comparisons in the
    // loop would also pass if the search returned the constructed seating unchanged.
    int bettered = 0;
    for (int round = 0; round < 40; ++round) {
        const Request request = RandomRequest(random, 6 + random.bounded(60),
                                              2 + random.bounded(12), random.bounded(20));
        const Plan first = ConstructedSeating(request);
        CheckSound(request, first);
        if (QTest::currentTestFailed()) {
            return;
        }
        const QString at = QStringLiteral("round %1").arg(round);
        QCOMPARE(ScoreSeating(request, first.seats), first.score);
        QVERIFY2(!(ScoreSeating(request, GreedySeating(request)) < first.score), qPrintable(at));
        // Seats are to come sorted by table, then family, then member, so that equal seatings are
        // also equal as lists.
        QVERIFY2(std::is_sorted(first.seats.begin(), first.seats.end(),
                                [](const Seat& a, const Seat& b) {
                                    return std::tuple(a.tableId, a.familyId, a.memberId) <
                                           std::tuple(b.tableId, b.familyId, b.memberId);
                                }),
                 qPrintable(at));
        const Plan plan = PlanSeating(request);
        QVERIFY2(!(first.score < plan.score), qPrintable(at));
        bettered += plan.score < first.score ? 1 : 0;
    }
    // One improvement in the 40 rounds is enough. How many there are depends on the drawn
    // weddings, so the count itself is not pinned.
    QVERIFY(bettered > 0);
}

// Weddings of more than four tables or ten families, each with the best
// seating by the rules worked out by an exact search of every seating: the
// planner must reach the same keep-apart, split and keep-together counts,
// and a note may call a split forced ("no table has n free seats") only when
// no table has that many free seats at all.
void TestAutoSeating::bestTheRulesAllow_data() {
    // These rows expect counts instead of a seating, because several seatings can reach the same
    // best counts.
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("wishes");
    QTest::addColumn<bool>("sidesMayShare");
    QTest::addColumn<int>("unseated");
    QTest::addColumn<int>("apartBroken");
    QTest::addColumn<int>("splits");
    QTest::addColumn<int>("togetherBroken");

    // 25 guests for 25 seats, so no seat may stay empty. F4 must avoid both F3 and F11 while F1
    // and F5 share a table, and all of that is possible without a split.
    QTest::newRow("keep-apart kept at seats equal to guests")
        << "1:9 2:8 3:8"
        << QStringList{"F1 2 g", "F2 1 g", "F3 3 b",   "F4 3 b", "F5 2+1 b", "F6 2 b",
                       "F7 2 b", "F8 2 b", "F9 2+1 b", "F10 1",  "F11 1 b",  "F12 2 b"}
        << QStringList{"F3-F4", "F11-F4", "F1+F5"} << false << 0 << 0 << 0 << 0;
    QTest::newRow("keep-apart kept, three tables of uneven size")
        << "1:8 2:5 3:7" << QStringList{"F1 2 b", "F2 2 g", "F3 3 g", "F4 1 b", "F5 2+1", "F6 2",
                                        "F7 1",   "F8 2 b", "F9 1 g", "F10 2",  "F11 1"}
        << QStringList{"F4+F6", "F7-F1", "F7-F9"} << false << 0 << 0 << 0 << 0;
    QTest::newRow("no split needed at seats equal to guests")
        << "1:8 2:8 3:5" << QStringList{"F1 2 b", "F2 2",   "F3 1 g", "F4 2",  "F5 2",   "F6 1 b",
                                        "F7 2 b", "F8 2 b", "F9 2",   "F10 2", "F11 3 g"}
        << QStringList{"F8+F5", "F5-F4", "F6+F2"} << true << 0 << 0 << 0 << 0;
    // 18 guests for 18 seats. F9 with F6 and F4 with F2 make two groups of 3, which have to sit at
    // different tables because F2 and F6 are to be apart.
    QTest::newRow("keep-together met at seats equal to guests")
        << "1:9 2:5 3:4" << QStringList{"F1 2", "F2 2 b", "F3 1",   "F4 1",    "F5 1",  "F6 1 b",
                                        "F7 1", "F8 1 g", "F9 2 b", "F10 3 g", "F11 2", "F12 1 g"}
        << QStringList{"F9+F6", "F4+F2", "F2-F6"} << false << 0 << 0 << 0 << 0;
    // 40 guests for 36 seats leave 4 without one. The row also expects no split, so those left out
    // must be chosen such that the remaining groups fill the tables of 6 whole.
    QTest::newRow("fewer seats than guests: single members left out")
        << "1:6 2:6 3:6 4:6 5:6 6:6"
        << QStringList{"F1 5", "F2 5", "F3 4",  "F4 4",  "F5 3",  "F6 3", "F7 3",
                       "F8 3", "F9 3", "F10 2", "F11 2", "F12 2", "F13 1"}
        << QStringList{} << true << 4 << 0 << 0 << 0;
    // Two families of 4 but only one table of 4, so one split can't be avoided while all 16 guests
    // fill the 16 seats.
    QTest::newRow("tiny tables, one split")
        << "1:3 2:2 3:2 4:2 5:4 6:3"
        << QStringList{"F1 1", "F2 3+1", "F3 3", "F4 1", "F5 4", "F6 2+1 b"} << QStringList{}
        << true << 0 << 0 << 1 << 0;
    QTest::newRow("tiny tables, two splits where one is enough")
        << "1:2 2:4 3:3 4:4 5:2 6:2"
        << QStringList{"F1 3+1", "F2 2+2 g", "F3 1 g", "F4 1 g", "F5 3 g", "F6 3+1 b"}
        << QStringList{} << true << 0 << 0 << 1 << 0;
    // Five families have 3 or more members and only four tables have 3 or more seats, hence the
    // one split.
    QTest::newRow("tiny tables, sides apart")
        << "1:4 2:2 3:2 4:3 5:4 6:4"
        << QStringList{"F1 2+1 g", "F2 2+1 b", "F3 2+1", "F4 2 b", "F5 3+1 g", "F6 3+1 b"}
        << QStringList{"F6-F2"} << false << 0 << 0 << 1 << 0;
    // F3 and F4 are 6 people and the largest table has 4 seats, so they can meet only if the
    // family that has to be split anyway is one of these two.
    QTest::newRow("tiny tables, keep-together met")
        << "1:4 2:2 3:2 4:3 5:4" << QStringList{"F1 1", "F2 2+1 g", "F3 3 b", "F4 3 b", "F5 4 b"}
        << QStringList{"F4+F3"} << false << 0 << 0 << 1 << 0;
    // The two keep-together pairs come to 14 and 17 people against a largest table of 11, and the
    // row expects both wishes to be given up while all three keep-apart wishes hold.
    QTest::newRow("keep-apart kept at seats equal to guests, families of up to 9, 1")
        << "1:6 2:11 3:9 4:9 5:9"
        << QStringList{"F1 4+2", "F2 5+4 b", "F3 5+2", "F4 3+2 b", "F5 7+1 g", "F6 1", "F7 6+2 b"}
        << QStringList{"F1+F5", "F7+F2", "F5-F7", "F7-F3", "F4-F3"} << true << 0 << 0 << 1 << 2;
    QTest::newRow("keep-apart kept at seats equal to guests, families of up to 9, 2")
        << "1:10 2:10 3:10 4:8 5:6 6:9" << QStringList{"F1 4+2", "F2 2+1",   "F3 3+6",   "F4 4+3 g",
                                                       "F5 3+3", "F6 5+4 g", "F7 4+1 b", "F8 6+2 g"}
        << QStringList{"F7-F4", "F1-F7", "F4-F8", "F1+F3", "F2+F1", "F6-F5"} << false << 0 << 0 << 1
        << 1;
    QTest::newRow("keep-apart kept at seats equal to guests, families of up to 9, 3")
        << "1:9 2:11 3:11 4:9 5:6 6:3" << QStringList{"F1 5+3 g", "F2 6",   "F3 4+2 b", "F4 3+3 g",
                                                      "F5 4",     "F6 4+4", "F7 5+2 g", "F8 4 b"}
        << QStringList{"F5-F6", "F1+F6", "F2-F8", "F4-F7", "F3+F8", "F6-F4"} << true << 0 << 0 << 2
        << 1;
    QTest::newRow("splits avoided when seats are tight 1")
        << "1:6 2:4 3:6 4:9 5:8 6:6 7:1"
        << QStringList{"F1 3",   "F2 3",   "F3 4+1 g", "F4 3+1 g",  "F5 3 b",    "F6 1 b",
                       "F7 4+1", "F8 2 b", "F9 2 g",   "F10 4+1 b", "F11 2+2 g", "F12 2 b"}
        << QStringList{"F3-F6"} << true << 0 << 0 << 0 << 0;
    QTest::newRow("splits avoided when seats are tight 2")
        << "1:7 2:7 3:7 4:6 5:8 6:6 7:5 8:5 9:1"
        << QStringList{"F1 3+1 g", "F2 3+2 b", "F3 2+1 g", "F4 4+1 b", "F5 4+1 b",
                       "F6 2 b",   "F7 5",     "F8 4 b",   "F9 2+1",   "F10 3+1",
                       "F11 1",    "F12 3+2",  "F13 4+1 b"}
        << QStringList{"F7-F2", "F9+F3"} << true << 0 << 0 << 1 << 0;
    // 35 guests for 35 seats, so the single seat at table 7 has to be filled. F10 is the only
    // family of one, and seating it there avoids a split but parts it from F9, which is the one
    // broken wish.
    QTest::newRow("splits avoided when seats are tight 3")
        << "1:4 2:6 3:9 4:5 5:6 6:4 7:1"
        << QStringList{"F1 2",   "F2 2+1 g", "F3 2",     "F4 4+1 g", "F5 2+2 b", "F6 2 b",
                       "F7 3+1", "F8 4 b",   "F9 4+1 b", "F10 1",    "F11 2+1"}
        << QStringList{"F10+F9", "F8+F3"} << true << 0 << 0 << 0 << 1;
    QTest::newRow("splits avoided when seats are tight 4")
        << "1:4 2:8 3:5 4:4 5:9 6:6"
        << QStringList{"F1 3 b", "F2 4+1 b", "F3 2 b", "F4 2+3", "F5 2+1 g",
                       "F6 5",   "F7 3+1",   "F8 2 g", "F9 2+1", "F10 3 b"}
        << QStringList{"F3-F9", "F7+F8"} << true << 0 << 0 << 0 << 1;
    // 46 guests for 41 seats, so 5 go without. Being short of seats must not bring a split with
    // it.
    QTest::newRow("fewer seats than guests: members left out, nobody split 1")
        << "1:9 2:7 3:6 4:6 5:6 6:6 7:1"
        << QStringList{"F1 3+2 g",  "F2 1 g",    "F3 2 b", "F4 3", "F5 2+1 b",
                       "F6 4+1 b",  "F7 2 g",    "F8 5",   "F9 2", "F10 4+1 g",
                       "F11 4+1 g", "F12 2+1 b", "F13 4+1"}
        << QStringList{"F12-F2"} << true << 5 << 0 << 0 << 0;
    // 50 guests for 49 seats: one goes without, and the row still expects one split and one broken
    // keep-together.
    QTest::newRow("fewer seats than guests: members left out, nobody split 2")
        << "1:8 2:6 3:4 4:4 5:4 6:4 7:6 8:4 9:5 10:4"
        << QStringList{"F1 2+1 b",  "F2 3",      "F3 2+3 b",  "F4 3+2 g", "F5 2 g",
                       "F6 3 g",    "F7 4+1",    "F8 1 g",    "F9 3+1 g", "F10 2",
                       "F11 4+1 b", "F12 2+1 g", "F13 2+2 b", "F14 2+3 g"}
        << QStringList{"F13-F1", "F5+F1"} << false << 1 << 0 << 1 << 1;
    QTest::newRow("fewer seats than guests: members left out, nobody split 3")
        << "1:5 2:6 3:4 4:7 5:8 6:8 7:4 8:2"
        << QStringList{"F1 3+2 b", "F2 3 b", "F3 1",   "F4 4 b",  "F5 2+1 b", "F6 2+3 b",
                       "F7 2+1 g", "F8 3+1", "F9 4+1", "F10 2+2", "F11 3+2",  "F12 3"}
        << QStringList{"F3-F8"} << true << 1 << 0 << 0 << 0;
    QTest::newRow("fewer seats than guests: members left out, nobody split 4")
        << "1:5 2:6 3:5 4:4 5:5 6:6 7:6 8:5"
        << QStringList{"F1 2 g",  "F2 2",      "F3 5 g", "F4 3+1 b", "F5 3+1",
                       "F6 1 b",  "F7 3+1",    "F8 3 g", "F9 3+1 g", "F10 2+1 g",
                       "F11 4 b", "F12 3+1 b", "F13 3+2"}
        << QStringList{} << true << 3 << 0 << 0 << 0;
    // Five families of 4 and two tables of 4 leave at least three families to split. The other
    // rows of tiny tables follow the same count: 4 - 2 = 2, 3 - 1 = 2 and 4 - 1 = 3.
    QTest::newRow("tiny tables 1")
        << "1:3 2:4 3:2 4:2 5:4 6:3 7:2 8:3 9:2 10:2 11:2 12:3 13:2"
        << QStringList{"F1 2+1 g", "F2 2",     "F3 2+2 g", "F4 2+2 g", "F5 2+2",
                       "F6 3+1 g", "F7 3+1 g", "F8 2+1 b", "F9 2+1",   "F10 3 b"}
        << QStringList{} << false << 0 << 0 << 3 << 0;
    QTest::newRow("tiny tables 2")
        << "1:3 2:4 3:3 4:2 5:3 6:2 7:2 8:3 9:3 10:2 11:2 12:4 13:1"
        << QStringList{"F1 2 b", "F2 2 b", "F3 4",   "F4 3",    "F5 2 g",   "F6 2+1",
                       "F7 3 b", "F8 4 g", "F9 3 g", "F10 2+2", "F11 2+2 b"}
        << QStringList{"F7-F10"} << false << 0 << 0 << 2 << 0;
    QTest::newRow("tiny tables 3")
        << "1:2 2:3 3:3 4:4 5:2 6:3 7:2 8:2 9:3 10:2 11:1"
        << QStringList{"F1 2+1 g", "F2 2+1 b", "F3 4 b", "F4 4 b", "F5 4 g",
                       "F6 2+1 b", "F7 1 b",   "F8 1",   "F9 3 b"}
        << QStringList{"F7+F1", "F2+F1"} << false << 0 << 0 << 2 << 2;
    QTest::newRow("tiny tables 4")
        << "1:2 2:2 3:3 4:3 5:2 6:2 7:4 8:2 9:3 10:2 11:2 12:2 13:1"
        << QStringList{"F1 3+1", "F2 2+1 g", "F3 3 g",   "F4 2 g",  "F5 3 b",
                       "F6 2 g", "F7 2+2",   "F8 3+1 b", "F9 2+2 b"}
        << QStringList{} << true << 0 << 0 << 3 << 0;
}

void TestAutoSeating::bestTheRulesAllow() {
    QFETCH(QString, tables);
    QFETCH(QStringList, families);
    QFETCH(QStringList, wishes);
    QFETCH(bool, sidesMayShare);
    QFETCH(int, unseated);
    QFETCH(int, apartBroken);
    QFETCH(int, splits);
    QFETCH(int, togetherBroken);

    const Request request = MakeRequest(tables, families, wishes, sidesMayShare);
    const Plan plan = PlanSeating(request);
    CheckSound(request, plan);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Compared one by one so that a failure names the count that is off. Mixed tables are not
    // among them: a row that forbids sharing says nothing here about how many tables mix the
    // sides.
    QCOMPARE(plan.score.unseated, unseated);
    QCOMPARE(plan.score.apartBroken, apartBroken);
    QCOMPARE(plan.score.splits, splits);
    QCOMPARE(plan.score.togetherBroken, togetherBroken);
    QCOMPARE(ScoreSeating(request, plan.seats), plan.score);

    // The most free seats at a single table before anyone is placed, which is the measure for
    // calling a split forced.
    int mostSeats = 0;
    for (const Table& table : request.tables) {
        mostSeats = std::max(mostSeats, table.seats - table.taken);
    }
    const QRegularExpression forced(QStringLiteral("no table has (\\d+) free seats"));
    for (const QString& problem : plan.problems) {
        const QRegularExpressionMatch match = forced.match(problem);
        // Notes without this phrase pass. With a largest table of 6, "no table has 7 free seats"
        // is accepted, but the same note with 5 would fail, since a family of 5 could have sat
        // together.
        QVERIFY2(!match.hasMatch() || match.captured(1).toInt() > mostSeats, qPrintable(problem));
    }
}

// The notes give a reason that reads as "it could not be helped" only where
// no seating that seats as many people avoids it; otherwise they name what
// the seating did and no more.
void TestAutoSeating::notesCallForcedOnlyWhatIs_data() {
    // There is no column for the sides: the test relies on the default of `MakeRequest`, which
    // lets them share.
    QTest::addColumn<QString>("tables");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("wishes");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("split forced, everyone seated")
        << "1:2 2:2" << QStringList{"Abe 3", "Bose 1"} << QStringList{}
        << QStringList{"Abe (3) split over tables 1 and 2: no table has 3 free seats"};
    // Abe alone fills all 4 seats. Keeping Abe to one table would seat at most two of them plus
    // Bose, 3 people instead of 4, so the split counts as forced although someone is left out.
    QTest::newRow("split forced although one goes without a seat")
        << "1:2 2:2" << QStringList{"Abe 4", "Bose 1"} << QStringList{}
        << QStringList{"Abe (4) split over tables 1 and 2: no table has 4 free seats",
                       "Bose (1) not seated: no free seats"};
    // Seven guests for 6 seats. Bose could equally have lost a member and Abe been split, so the
    // note on the split states only what was done and gives no reason.
    QTest::newRow("split not forced: another family could be the one split")
        << "1:2 2:2 3:2" << QStringList{"Abe 3", "Bose 3", "Chu 1"} << QStringList{}
        << QStringList{"Abe (3): 1 not seated: no free seats",
                       "Bose (3) split over tables 2 and 3"};
    QTest::newRow("keep-apart forced: the other family needs every table")
        << "1:2 2:2" << QStringList{"Abe 3", "Bose 1"} << QStringList{"Abe-Bose"}
        << QStringList{"Abe (3) split over tables 1 and 2: no table has 3 free seats",
                       "Keep apart: Abe and Bose both at table 2: no other table had 1 free seat "
                       "for the Bose family"};
    // Three families that all want to be apart have two tables, so some pair must share. Which
    // pair is a choice, hence the weaker wording.
    QTest::newRow("keep-apart not forced: another wish could be the one broken")
        << "1:4 2:4" << QStringList{"Abe 2", "Bose 2", "Chu 2"}
        << QStringList{"Abe-Bose", "Abe-Chu", "Bose-Chu"}
        << QStringList{"Keep apart: Abe and Chu both at table 1: no better seating was found"};
    // Abe and Bose are 6 people and every table has 4 seats, so the note may give the lack of room
    // as the reason.
    QTest::newRow("keep-together forced: no table holds both")
        << "1:4 2:4 3:4" << QStringList{"Abe 3", "Bose 3", "Chu 2"} << QStringList{"Abe+Bose"}
        << QStringList{"Keep together: Abe and Bose at different tables: table 1 had 1 free "
                       "seat, the Bose family is 3"};
    // Abe and Bose would fill one table exactly, but then Chu and Dietz would have to share the
    // other, against their wish. Room is therefore not the reason, and the note must not claim it.
    QTest::newRow("keep-together broken for keep-apart wishes, not for want of room")
        << "1:4 2:4" << QStringList{"Abe 2", "Bose 2", "Chu 2", "Dietz 2"}
        << QStringList{"Abe+Bose", "Abe-Chu", "Bose-Dietz", "Chu-Dietz"}
        << QStringList{"Keep together: Abe and Bose at different tables: no better seating was "
                       "found"};
}

void TestAutoSeating::notesCallForcedOnlyWhatIs() {
    QFETCH(QString, tables);
    QFETCH(QStringList, families);
    QFETCH(QStringList, wishes);
    QFETCH(QStringList, problems);

    const Request request = MakeRequest(tables, families, wishes);
    const Plan plan = PlanSeating(request);
    CheckSound(request, plan);
    if (QTest::currentTestFailed()) {
        return;
    }
    // Compares the whole list, so an extra note, a missing one or a different order fails as well.
    QCOMPARE(plan.problems, problems);
}

// The planner works on plain values, so a main function without a GUI application is enough. The
// include below it is needed because a class with `Q_OBJECT` is defined in this source file.
QTEST_GUILESS_MAIN(TestAutoSeating)
#include "tst_autoseating.moc"
