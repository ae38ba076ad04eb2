// SPDX-License-Identifier: GPL-3.0-or-later
// Writes through the table engine against raw SQLite doing the same work on
// the same kind of file, with the same durability (rollback journal,
// synchronous FULL, one commit per change), in the same run:
//
//   update-while-walking  walk a keyed table in key order and update every
//                         record (one durable commit each);
//   insert-then-search    insert records one by one (one durable commit
//                         each), each followed by a key search for a record
//                         inserted before it and a read of that record;
//   update-in-one-commit  the update-while-walking work in one transaction
//                         (one commit at the end), so that the engine's own
//                         cost per record shows without the commits';
//
// each at 1,000, 10,000 and 100,000 records, the median of alternating
// pairs. Targets: at most 3x raw SQLite at every size (2x for the updates in
// one commit, against raw SQLite setting the one changed field), and ten
// times the records costing the engine at most twelve times the time
// (eleven in one commit). The files live in a memory file system (/dev/shm) when
// there is one, so that the disk's sync time does not hide the engine's own
// cost. Usage: bench_enginewrites [pairs [largest size]] (default 7, 100000).

#include "support/BenchTools.h"

#include "store/Engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace engine;

namespace {

// Consecutive records share a Family in runs of four, which makes the pair (Family, Member) unique
// and rising with i.
constexpr int kKeysPerFamily = 4;

// Counts from 1: i = 5 gives Family 2 and i = 99999 gives 25000. The result has to fit 16 bits,
// which holds up to i = 131067.
std::int16_t FamilyOf(int i) {
    return static_cast<std::int16_t>(i / kKeysPerFamily + 1);
}
std::int16_t MemberOf(int i) {
    return static_cast<std::int16_t>(i % kKeysPerFamily + 1);
}

// The field order fixes the numbers used below: 3 is the name and 4 the flags in the Put and Get
// calls, and the raw SQL reaches the same fields as f3 and f4.
bool MakeTable(const QString& name) {
    return CreateTable(name, {"Family", "Member", "Name", "Flags", "Gift"},
                       {"S", "S", "A25", "S", "$"}) == Ok &&
           AddIndex(name, 2, {}, PrimaryIndex) == Ok;
}

// Clearing first keeps values from the handle's former use out of the new record. RawInsertSearch
// binds the same five values, so a change here must be made there too.
void PutRecord(RecordHandle r, int i) {
    ClearRecord(r);
    PutShort(r, 1, FamilyOf(i));
    PutShort(r, 2, MemberOf(i));
    PutText(r, 3, QStringLiteral("Guest number %1").arg(i));
    PutShort(r, 4, 0);
    PutDouble(r, 5, i * 1.25);
}

// One transaction keeps the preparation from paying for a commit per record. With records = 0 an
// empty table is left, which the insert test starts from.
bool Fill(const QString& name, int records) {
    TableHandle t = 0;
    RecordHandle r = 0;
    if (!MakeTable(name) || OpenTable(name, t) != Ok || OpenRecord(t, r) != Ok) {
        return false;
    }
    bool ok = BeginTransaction() == Ok;
    for (int i = 0; ok && i < records; ++i) {
        PutRecord(r, i);
        ok = InsertRecord(r) == Ok;
    }
    // CommitTransaction stands left of && so that it is called even after a failed insert; the
    // earlier failure still makes the result false.
    ok = CommitTransaction() == Ok && ok;
    return CloseTable(t) == Ok && ok;
}

// Without SQLITE_OPEN_CREATE a missing file is an error rather than a new empty database, so the
// table copy must exist beforehand. The caller closes the connection.
sqlite3* RawOpen(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// ---- update-while-walking -----------------------------------------------------------------

long long EngineUpdateWalk(const QString& name, bool oneCommit) {
    TableHandle t = 0;
    RecordHandle r = 0;
    OpenTable(name, t);
    OpenRecord(t, r);
    if (oneCommit) {
        BeginTransaction();
    }
    long long updated = 0;
    Result step = GotoFirst(t);
    while (step == Ok) {
        std::int16_t flags = 0;
        // Flags start at 0 in a fresh table, so the walk leaves them at 1. Family and Member stay
        // as they are, so the record keeps its place in the order being walked.
        if (ReadRecord(r) != Ok || GetShort(r, 4, flags) != Ok ||
            PutShort(r, 4, static_cast<std::int16_t>(flags + 1)) != Ok || UpdateRecord(r) != Ok) {
            break;
        }
        ++updated;
        step = GotoNext(t);
    }
    if (oneCommit && CommitTransaction() != Ok) {
        updated = -1;
    }
    CloseTable(t);
    return updated;
}

long long RawUpdateWalk(const QString& file, bool oneCommit) {
    sqlite3* db = RawOpen(file);
    if (oneCommit) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, f1, f2, f3, f4, f5 FROM records ORDER BY f1, f2", -1,
                       &walk, nullptr);
    // A raw writer sets the one field that changed.
    sqlite3_prepare_v2(db, "UPDATE records SET f4 = ?1 WHERE rowid = ?2", -1, &update, nullptr);
    long long updated = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        sqlite3_bind_int(update, 1, sqlite3_column_int(walk, 4) + 1);
        sqlite3_bind_int64(update, 2, sqlite3_column_int64(walk, 0));
        if (sqlite3_step(update) != SQLITE_DONE) {
            break;
        }
        sqlite3_reset(update);
        ++updated;
    }
    sqlite3_finalize(update);
    sqlite3_finalize(walk);
    if (oneCommit && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        updated = -1;
    }
    sqlite3_close(db);
    return updated;
}

// ---- insert-then-search ---------------------------------------------------------------------

// The record searched for after inserting record i: one inserted earlier.
int Earlier(int i) {
    // The remainder lies between 0 and i, so the record is always in the table by the time of the
    // search: i = 10 gives 79190 % 11 = 1. It can be record i itself, as for i = 1. Being
    // computed, not random, it gives both sides the same searches.
    return (i * 7919) % (i + 1);
}

long long EngineInsertSearch(const QString& name, int records) {
    TableHandle t = 0;
    RecordHandle r = 0;
    RecordHandle probe = 0;
    OpenTable(name, t);
    OpenRecord(t, r);
    OpenRecord(t, probe);
    long long found = 0;
    for (int i = 0; i < records; ++i) {
        PutRecord(r, i);
        if (InsertRecord(r) != Ok) {
            break;
        }
        const int j = Earlier(i);
        PutShort(probe, 1, FamilyOf(j));
        PutShort(probe, 2, MemberOf(j));
        std::int16_t member = 0;
        // Comparing the member read back shows that the search landed on a matching record and
        // that the read filled the probe.
        if (SearchKey(t, probe, 2, SearchFirst) == Ok && ReadRecord(probe) == Ok &&
            GetShort(probe, 2, member) == Ok && member == MemberOf(j)) {
            ++found;
        }
    }
    CloseTable(t);
    return found;
}

long long RawInsertSearch(const QString& file, int records) {
    sqlite3* db = RawOpen(file);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* search = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records (f1, f2, f3, f4, f5) VALUES (?1, ?2, ?3, ?4, ?5)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT rowid, f1, f2, f3, f4, f5 FROM records WHERE f1 = ?1 AND "
                       "f2 = ?2 LIMIT 1",
                       -1, &search, nullptr);
    long long found = 0;
    for (int i = 0; i < records; ++i) {
        const QByteArray text = QStringLiteral("Guest number %1").arg(i).toUtf8();
        sqlite3_bind_int(insert, 1, FamilyOf(i));
        sqlite3_bind_int(insert, 2, MemberOf(i));
        // SQLITE_TRANSIENT makes SQLite take its own copy, because text is destroyed at the end of
        // the round while the statement lives on.
        sqlite3_bind_text(insert, 3, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, 0);
        sqlite3_bind_double(insert, 5, i * 1.25);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            break;
        }
        sqlite3_reset(insert);
        const int j = Earlier(i);
        sqlite3_bind_int(search, 1, FamilyOf(j));
        sqlite3_bind_int(search, 2, MemberOf(j));
        if (sqlite3_step(search) == SQLITE_ROW && sqlite3_column_int(search, 2) == MemberOf(j)) {
            ++found;
        }
        // Ends the read after its single row; without it the next bindings to this statement would
        // fail.
        sqlite3_reset(search);
    }
    sqlite3_finalize(search);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return found;
}

// ---- Running ----------------------------------------------------------------------------------

struct Timing {
    Paired paired;
    bool agree = true;
};

// Alternating pairs: before each pair `setup` makes fresh tables for both
// sides, then the engine and raw SQLite do their work, in turn first.
Timing Measure(int pairs, const std::function<bool()>& setup,
               const std::function<long long()>& engineWork,
               const std::function<long long()>& rawWork) {
    Timing t;
    long long a = 0;
    long long b = 0;
    int calls = 0;
    // The first side of each pair sets the tables up; -1 ends the run.
    const auto timed = [&](const std::function<long long()>& work, long long& result) {
        if (calls++ % 2 == 0 && !setup()) {
            return -1.0;
        }
        return TimeMs([&] { result = work(); });
    };
    t.paired = MeasurePairs(
        pairs, [&] { return timed(engineWork, a); }, [&] { return timed(rawWork, b); });
    t.agree = t.paired.ok() && a == b && a > 0;
    return t;
}

bool Report(const char* what, const std::vector<int>& sizes, const std::vector<Timing>& timings,
            double target, double growth = 12) {
    bool ok = true;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Timing& t = timings[i];
        PrintRatio(what, sizes[i], "records", t.paired, target);
        if (i > 0) {
            PrintScaling(what, sizes[i - 1], sizes[i], "records", timings[i - 1].paired.ours,
                         t.paired.ours, growth);
        }
        if (!t.agree) {
            std::printf("  RESULTS DISAGREE\n");
        }
        ok = ok && t.agree;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = PairCount(argc, argv);
    const int largest = argc > 2 ? std::max(1000, QByteArray(argv[2]).toInt()) : 100000;
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/bench_enginewrites-XXXXXX"));
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || InitSession("NUPTOVA", 2) != Ok) {
        std::fprintf(stderr, "could not set up the benchmark directory\n");
        return 1;
    }
    std::vector<int> sizes;
    for (int n = 1000; n <= largest; n *= 10) {
        sizes.push_back(n);
    }
    auto fresh = [&](const QString& name, int records) {
        DeleteTable(name);
        DeleteTable(name + QStringLiteral("Raw"));
        return Fill(name, records) && CopyTable(name, name + QStringLiteral("Raw")) == Ok &&
               ReleaseTableFiles() == Ok;
    };
    std::vector<Timing> walks;
    std::vector<Timing> inserts;
    std::vector<Timing> batches;
    for (int n : sizes) {
        walks.push_back(Measure(
            pairs, [&] { return fresh(QStringLiteral("Walk"), n); },
            [&] { return EngineUpdateWalk(QStringLiteral("Walk"), false); },
            [&] { return RawUpdateWalk(dir.filePath(QStringLiteral("WalkRaw.DB")), false); }));
        inserts.push_back(Measure(
            pairs, [&] { return fresh(QStringLiteral("Grow"), 0); },
            [&] { return EngineInsertSearch(QStringLiteral("Grow"), n); },
            [&] { return RawInsertSearch(dir.filePath(QStringLiteral("GrowRaw.DB")), n); }));
        batches.push_back(Measure(
            pairs, [&] { return fresh(QStringLiteral("Batch"), n); },
            [&] { return EngineUpdateWalk(QStringLiteral("Batch"), true); },
            [&] { return RawUpdateWalk(dir.filePath(QStringLiteral("BatchRaw.DB")), true); }));
    }
    std::printf("The engine against raw SQLite (median of %d alternating pairs):\n", pairs);
    const bool ok = Report("walk+update", sizes, walks, 3) &&
                    Report("insert+find", sizes, inserts, 3) &&
                    Report("one commit", sizes, batches, 2, 11);
    EndSession();
    QDir::setCurrent(QDir::tempPath());
    return ok ? 0 : 1;
}
