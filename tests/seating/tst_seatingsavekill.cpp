// SPDX-License-Identifier: GPL-3.0-or-later
// The floor plan's saves survive a crash whole or not at all: a child
// process alternately stores a plan (the Tables rows together with the
// assignments of the tables it drops; now and then an empty plan, which
// removes Tables) and replaces one table's assignments, and is killed at a
// random moment among its saves.
#include "seating/SeatingRecords.h"

#include "store/Engine.h"
#include "store/Records.h"
#include "store/Schema.h"
#include "support/DataDir.h"
#include "support/KillRounds.h"
#include "text/FieldText.h"

#include <QtTest>

#include <map>
#include <set>
#include <tuple>

namespace {

constexpr int kMostTables = 4;

// Save n: an even n stores a plan, an odd n seats people at one table.
bool IsPlan(int n) {
    return n % 2 == 0;
}

// The plan of save n: tables 1 to k in places and shapes of that save; every
// fifth plan is empty.
TableList PlanOf(int n) {
    TableList list;
    const int round = n / 2;
    const int count = round % 5 == 4 ? 0 : 1 + round % kMostTables;
    for (int id = 1; id <= count; ++id) {
        TableEntry entry;
        entry.id = std::int16_t(id);
        entry.type = std::int16_t((id + n) % TableTypeCount + 1);
        entry.seats = std::int16_t(n % 9 + 2);
        entry.placeAt(n * 3 + id * 40, id * 20 + n % 7);
        list.append(entry);
    }
    return list;
}

// The tables a plan leaves out: their assignments go with the save.
std::vector<std::int16_t> DroppedBy(const TableList& list) {
    std::vector<std::int16_t> dropped;
    for (int id = list.size() + 1; id <= kMostTables; ++id) {
        dropped.push_back(std::int16_t(id));
    }
    return dropped;
}

// The table and the people of save n (odd n).
std::int16_t SeatedTable(int n) {
    return std::int16_t((n / 2) % kMostTables + 1);
}
std::vector<SeatedMember> SeatedPeople(int n) {
    std::vector<SeatedMember> people;
    for (int family = 1; family <= n % 5 + 1; ++family) {
        people.push_back({std::int16_t(family), std::int16_t((n / 2) % 3 + 1)});
    }
    return people;
}

QString TableRow(const TableEntry& entry) {
    // TableNum is never written: it stays blank.
    return QStringLiteral("table %1/%2/%3/%4/%5/%6/%7/-")
        .arg(entry.id)
        .arg(entry.left)
        .arg(entry.top)
        .arg(entry.bottom)
        .arg(entry.right)
        .arg(entry.type)
        .arg(entry.seats);
}

QStringList Expected(int saves) {
    TableList plan;
    std::set<std::tuple<int, int, int>> seats; // family, member, table
    for (int n = 0; n < saves; ++n) {
        if (IsPlan(n)) {
            plan = PlanOf(n);
            for (const std::int16_t id : DroppedBy(plan)) {
                std::erase_if(seats, [id](const auto& seat) { return std::get<2>(seat) == id; });
            }
        } else {
            const int table = SeatedTable(n);
            std::erase_if(seats, [table](const auto& seat) { return std::get<2>(seat) == table; });
            for (const auto& [family, member] : SeatedPeople(n)) {
                seats.insert({family, member, table});
            }
        }
    }
    QStringList rows;
    for (const TableEntry& entry : plan.entries()) {
        rows << TableRow(entry);
    }
    for (const auto& [family, member, table] : seats) {
        rows << QStringLiteral("seat %1/%2/%3").arg(family).arg(member).arg(table);
    }
    return rows;
}

// Every row of a table in key order, its fields as text joined by "/" ("-"
// for a blank field).
QStringList Rows(const schema::Table& table, const QString& prefix) {
    QStringList rows;
    bool exists = false;
    if (engine::TableExists(table.name(), exists) != engine::Ok) {
        return {QStringLiteral("cannot ask for ") + table.name()};
    }
    if (!exists) {
        return rows; // an empty plan has no Tables table
    }
    TableRecord open;
    std::int32_t count = 0;
    if (!open.open(table) || engine::CountRecords(open.table(), count) != engine::Ok ||
        (count > 0 && engine::GotoFirst(open.table()) != engine::Ok)) {
        return {QStringLiteral("cannot open ") + table.name()};
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (engine::ReadRecord(open.record()) != engine::Ok) {
            return {QStringLiteral("cannot read ") + table.name()};
        }
        QStringList values;
        for (int f = 1; f <= table.fieldCount(); ++f) {
            bool blank = false;
            if (engine::IsBlank(open.record(), engine::FieldNumber(f), blank) != engine::Ok) {
                return {QStringLiteral("cannot read ") + table.name()};
            }
            values << (blank ? QStringLiteral("-")
                             : FieldText(open.table(), open.record(), engine::FieldNumber(f)));
        }
        rows << prefix + values.join('/');
        engine::GotoNext(open.table());
    }
    return rows;
}

} // namespace

class TestSeatingSaveKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeOrAbsent();
};

void TestSeatingSaveKill::killedSavesAreWholeOrAbsent() {
    DataDir dir(false);
    QVERIFY(dir.ok());
    // Seating exists before the first child starts; Tables comes and goes
    // with the plans.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    QVERIFY(CreateTableIfMissing(seat::Schema));
    QCOMPARE(engine::EndSession(), engine::Ok);

    TableRecord seats;
    killrounds::Plan plan;
    plan.open = [&] { return OpenSeatingTable(seats); };
    plan.save = [&](int n) {
        if (IsPlan(n)) {
            const TableList list = PlanOf(n);
            return SaveTables(list, DroppedBy(list));
        }
        return ReplaceTableAssignments(seats, SeatedTable(n), SeatedPeople(n));
    };
    plan.stored = [] {
        return Rows(tables::Schema, QStringLiteral("table ")) +
               Rows(seat::Schema, QStringLiteral("seat "));
    };
    plan.expected = Expected;
    killrounds::Run(plan, 20, 6);
}

QTEST_GUILESS_MAIN(TestSeatingSaveKill)
#include "tst_seatingsavekill.moc"
