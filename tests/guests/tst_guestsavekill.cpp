// SPDX-License-Identifier: GPL-3.0-or-later
// Guest saves that touch several tables survive a crash whole or not at all.
// A child process adds families (the GuestID counter, Names, Guest and their
// Seating rows), edits their members (Names, Seating and the members'
// replies) and deletes families (Guest, Seating and Replies) and is killed at a random moment among
// its saves (support/KillRounds.h). The tables must then hold exactly the saves it reported, plus
// at most the one it was making, whole.
#include "guests/GuestRecords.h"
#include "guests/MemberDetails.h"

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"
#include "store/Records.h"
#include "support/DataDir.h"
#include "support/KillRounds.h"
#include "text/FieldText.h"

#include <QMap>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum class Kind { Add, Edit, Delete };
struct Op {
    Kind kind;
    std::int16_t family;
};

// The fixed sequence of saves: family k is added, then its members are
// edited, and after every second family the one before it is deleted.
std::vector<Op> Ops(int count) {
    std::vector<Op> ops;
    for (std::int16_t k = 1; static_cast<int>(ops.size()) < count; ++k) {
        ops.push_back({Kind::Add, k});
        ops.push_back({Kind::Edit, k});
        if (k % 2 == 0) {
            ops.push_back({Kind::Delete, static_cast<std::int16_t>(k - 1)});
        }
    }
    ops.resize(static_cast<size_t>(count));
    return ops;
}

std::int16_t TableOf(std::int16_t family) {
    return static_cast<std::int16_t>(family % 10 + 1);
}

const char* const kMembers[] = {"Ann", "Bob", "Cy", "Di"};

// ---- What the tables must hold after a number of saves -----------------------

struct Model {
    int counter = 0;
    QMap<int, QString> guests;              // ID -> "ID/FamilyName"
    QMap<QPair<int, int>, QString> members; // (family, member) -> row
    QSet<QString> seats;                    // "family/member/table"
    QMap<QPair<int, int>, QString> replies; // (family, member) -> row

    void Apply(const Op& op) {
        const int k = op.family;
        const auto member = [k](int m, const QString& name, int flags) {
            return QStringLiteral("%1/%2/%3/%4").arg(k).arg(m).arg(name).arg(flags);
        };
        const auto seat = [k](int m) {
            return QStringLiteral("%1/%2/%3")
                .arg(k)
                .arg(m)
                .arg(TableOf(static_cast<std::int16_t>(k)));
        };
        switch (op.kind) {
        case Kind::Add:
            counter = k;
            guests[k] = QStringLiteral("%1/Family%1").arg(k);
            for (int m = 1; m <= 4; ++m) {
                members[{k, m}] = member(m, QString::fromLatin1(kMembers[m - 1]), m == 2 ? 256 : 0);
                seats.insert(seat(m));
            }
            break;
        case Kind::Edit:
            members.remove({k, 1});
            seats.remove(seat(1));
            members[{k, 2}] = member(2, QStringLiteral("Rob"), 256);
            members[{k, 5}] = member(5, QStringLiteral("Eve"), 128);
            replies[{k, 2}] = QStringLiteral("%1/2/1/%2/needs of %1").arg(k).arg(k % 3 + 1);
            replies[{k, 5}] = QStringLiteral("%1/5/2/0/").arg(k);
            break;
        case Kind::Delete:
            // The family's members stay in Names; its seats go.
            guests.remove(k);
            for (int m = 1; m <= 5; ++m) {
                seats.remove(seat(m));
                replies.remove({k, m});
            }
            break;
        }
    }

    QStringList Rows() const {
        QStringList rows{QStringLiteral("counter %1").arg(counter)};
        for (const QString& g : guests) {
            rows << QStringLiteral("guest ") + g;
        }
        for (const QString& m : members) {
            rows << QStringLiteral("member ") + m;
        }
        QStringList seatRows = seats.values();
        std::sort(seatRows.begin(), seatRows.end(), [](const QString& a, const QString& b) {
            const QStringList x = a.split('/');
            const QStringList y = b.split('/');
            for (int i = 0; i < 3; ++i) {
                if (x[i].toInt() != y[i].toInt()) {
                    return x[i].toInt() < y[i].toInt();
                }
            }
            return false;
        });
        for (const QString& s : seatRows) {
            rows << QStringLiteral("seat ") + s;
        }
        for (const QString& r : replies) {
            rows << QStringLiteral("reply ") + r;
        }
        return rows;
    }
};

// ---- What the tables do hold ----------------------------------------------------

// Every record of a table, its fields joined by "/", short fields as numbers.
QStringList Read(const schema::Table& table, int fields) {
    QStringList rows;
    TableRecord open;
    if (!open.open(table)) {
        return {QStringLiteral("cannot open ") + table.name()};
    }
    std::int32_t count = 0;
    if (engine::CountRecords(open.table(), count) != engine::Ok ||
        (count > 0 && engine::GotoFirst(open.table()) != engine::Ok)) {
        return {QStringLiteral("cannot walk ") + table.name()};
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (engine::ReadRecord(open.record()) != engine::Ok) {
            return {QStringLiteral("cannot read ") + table.name()};
        }
        QStringList values;
        for (int f = 1; f <= fields; ++f) {
            values << FieldText(open.table(), open.record(), static_cast<engine::FieldNumber>(f));
        }
        rows << values.join('/');
        engine::GotoNext(open.table());
    }
    return rows;
}

QStringList StoredRows() {
    QStringList rows;
    {
        TableRecord wedding;
        std::int16_t counter = -1;
        if (wedding.open(wedd::Schema) && engine::GotoRecord(wedding.table(), 1) == engine::Ok &&
            engine::ReadRecord(wedding.record()) == engine::Ok) {
            GetShortOrZero(wedding.record(), wedd::GuestID, counter);
        }
        rows << QStringLiteral("counter %1").arg(counter);
    }
    for (const QString& g : Read(guest::Schema, 2)) {
        rows << QStringLiteral("guest ") + g;
    }
    for (const QString& m : Read(names::Schema, 4)) {
        rows << QStringLiteral("member ") + m;
    }
    for (const QString& s : Read(seat::Schema, 3)) {
        rows << QStringLiteral("seat ") + s;
    }
    for (const QString& r : Read(reply::Schema, 5)) {
        rows << QStringLiteral("reply ") + r;
    }
    return rows;
}

// ---- The child --------------------------------------------------------------------

bool Save(GuestStore& store, const Op& op) {
    const std::int16_t k = op.family;
    switch (op.kind) {
    case Kind::Add:
        return RunInTransaction([&] {
            MemberList list;
            for (int m = 0; m < 4; ++m) {
                list.push_back({QString::fromLatin1(kMembers[m]), false, m == 1, 0});
            }
            if (!store.addFamily(QStringLiteral("Family%1").arg(k),
                                 QStringLiteral("%1 Elm St").arg(k), {}, guest::GuestOfBride,
                                 list) ||
                store.currentFamilyId() != k) {
                return false;
            }
            TableRecord seats;
            if (!seats.open(seat::Schema)) {
                return false;
            }
            for (const MemberEntry& entry : list) {
                if (!SetKey(seats.record(), {k, entry.memberId, TableOf(k)}) ||
                    EngineFailed(engine::InsertRecord(seats.record()))) {
                    return false;
                }
            }
            return true;
        });
    case Kind::Edit: {
        MemberList list;
        std::int16_t highest = 0;
        if (!store.LoadMembers(k, list, highest) || list.size() != 4) {
            return false;
        }
        list[0].memberId = static_cast<std::int16_t>(-list[0].memberId);
        list[1].name = QStringLiteral("Rob");
        list.push_back({QStringLiteral("Eve"), true, false, 0});
        DetailsList details(list.size());
        details[1] = {reply::Attending, static_cast<std::int16_t>(k % 3 + 1),
                      QStringLiteral("needs of %1").arg(k)};
        details[4] = {reply::Declined, 0, {}};
        return SaveMembersAndDetails(store, k, list, highest, details);
    }
    case Kind::Delete:
        return store.FindFamily(k) && store.DeleteFamily();
    }
    return false;
}

} // namespace

class TestGuestSaveKill : public QObject {
    Q_OBJECT

  private slots:
    void killedSavesAreWholeOrAbsent();
};

void TestGuestSaveKill::killedSavesAreWholeOrAbsent() {
    DataDir dir(false);
    QVERIFY(dir.ok());

    // The tables exist before the first child starts, so that every kill
    // lands in a save rather than in making a table.
    QCOMPARE(engine::InitSession(QStringLiteral("NUPTOVA"), 2), engine::Ok);
    OpenWeddingRecord();
    {
        GuestStore store;
        QVERIFY(store.OpenGuestTables());
    }
    QVERIFY(CreateTableIfMissing(seat::Schema));
    QVERIFY(CreateDetailsTable());
    CloseLongLivedTables();
    QCOMPARE(engine::EndSession(), engine::Ok);
    QVERIFY(!EngineErrorFlag);

    // In the child: the guest tables stay open across its saves.
    std::unique_ptr<GuestStore> store;
    std::vector<Op> ops;
    killrounds::Plan plan;
    plan.open = [&] {
        OpenWeddingRecord();
        store = std::make_unique<GuestStore>();
        return WeddingRecord.isOpen() && store->OpenGuestTables();
    };
    plan.save = [&](int n) {
        if (n >= static_cast<int>(ops.size())) {
            ops = Ops(n + 1000);
        }
        return Save(*store, ops[static_cast<size_t>(n)]);
    };
    plan.stored = StoredRows;
    plan.expected = [](int n) {
        Model model;
        for (const Op& op : Ops(n)) {
            model.Apply(op);
        }
        return model.Rows();
    };
    killrounds::Run(plan, 24, 6);
}

QTEST_GUILESS_MAIN(TestGuestSaveKill)
#include "tst_guestsavekill.moc"
