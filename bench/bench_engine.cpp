// SPDX-License-Identifier: GPL-3.0-or-later
// The table engine against raw SQLite on the same file of 10,000 and of
// 100,000 records: walking every record (next, read into the buffer, get
// three fields), the same walk by record numbers (go to record 1, 2, ...),
// and 10,000 key searches (the baseline holding one read transaction, as the
// engine does). Prints each as a ratio against raw SQLite measured in the
// same run, the median of alternating pairs. Usage: bench_engine [pairs].

#include "support/BenchTools.h"

#include "store/Engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace engine;

namespace {

int kRecords = 10000;
constexpr int kSearches = 10000;

bool Fill() {
    if (CreateTable("Bench", {"Family", "Member", "Name", "Flags", "Gift"},
                    {"S", "S", "A25", "S", "$"}) != Ok ||
        AddIndex("Bench", 2, {1, 2}, PrimaryIndex) != Ok) {
        return false;
    }
    TableHandle t = 0;
    RecordHandle r = 0;
    if (OpenTable("Bench", t) != Ok || OpenRecord(t, r) != Ok) {
        return false;
    }
    // One transaction spans all the inserts, so the records are not committed one at a time.
    BeginTransaction();
    for (int i = 0; i < kRecords; ++i) {
        ClearRecord(r);
        // Record i gets family i / 4 + 1 and member i % 4 + 1: 5 becomes (2, 2) and 9,999 becomes
        // (2500, 4). No pair repeats, and the records go in already in key order.
        PutShort(r, 1, static_cast<std::int16_t>(i / 4 + 1));
        PutShort(r, 2, static_cast<std::int16_t>(i % 4 + 1));
        PutText(r, 3, QStringLiteral("Guest number %1").arg(i));
        PutShort(r, 4, static_cast<std::int16_t>(i % 7));
        PutDouble(r, 5, i * 1.25);
        if (InsertRecord(r) != Ok) {
            return false;
        }
    }
    CommitTransaction();
    CloseTable(t);
    return true;
}

// Results inside the loop are not checked one by one; the sum is compared with RawWalk's instead,
// so a skipped or misread record shows as a difference. An empty table gives 0.
long long EngineWalk() {
    TableHandle t = 0;
    RecordHandle r = 0;
    OpenTable("Bench", t);
    OpenRecord(t, r);
    long long sum = 0;
    Result res = GotoFirst(t);
    QString name;
    while (res == Ok) {
        ReadRecord(r);
        std::int16_t family = 0, member = 0;
        GetShort(r, 1, family);
        GetShort(r, 2, member);
        GetText(r, 3, 256, name);
        // Must add up the same three values as RawWalk. Record 5 gives 2 + 2 + 14, the length of
        // "Guest number 5".
        sum += family + member + name.size();
        res = GotoNext(t);
    }
    CloseTable(t);
    return sum;
}

long long EngineWalkByNumber() {
    TableHandle t = 0;
    RecordHandle r = 0;
    OpenTable("Bench", t);
    OpenRecord(t, r);
    long long sum = 0;
    QString name;
    // Record numbers start at 1, and the first result other than Ok ends the walk, normally at
    // number 10,001. Stopping early would leave the sum short.
    for (std::int32_t n = 1; GotoRecord(t, n) == Ok; ++n) {
        ReadRecord(r);
        std::int16_t family = 0, member = 0;
        GetShort(r, 1, family);
        GetShort(r, 2, member);
        GetText(r, 3, 256, name);
        sum += family + member + name.size();
    }
    CloseTable(t);
    return sum;
}

long long RawWalk(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2, f3 FROM records ORDER BY f1, f2", -1, &st, nullptr);
    long long sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Decoding into a QString gives the raw side the same text work, and makes size() count
        // the same units as in the engine's walks.
        const QString name = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
        sum += sqlite3_column_int(st, 0) + sqlite3_column_int(st, 1) + name.size();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

long long EngineSearch() {
    TableHandle t = 0;
    RecordHandle r = 0;
    OpenTable("Bench", t);
    OpenRecord(t, r);
    long long found = 0;
    for (int i = 0; i < kSearches; ++i) {
        PutShort(r, 1, static_cast<std::int16_t>((i * 37) % (kRecords / 4) + 1));
        PutShort(r, 2, static_cast<std::int16_t>(i % 4 + 1));
        if (SearchKey(t, r, 2, SearchFirst) == Ok) {
            ++found;
        }
    }
    CloseTable(t);
    return found;
}

long long RawSearch(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM records WHERE f1 = ? AND f2 = ? LIMIT 1", -1, &st,
                       nullptr);
    // The engine holds one read transaction while its table is open; so
    // does the baseline, rather than paying a lock for every search.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    long long found = 0;
    for (int i = 0; i < kSearches; ++i) {
        sqlite3_bind_int(st, 1, (i * 37) % (kRecords / 4) + 1);
        sqlite3_bind_int(st, 2, i % 4 + 1);
        if (sqlite3_step(st) == SQLITE_ROW) {
            ++found;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return found;
}

// Ours against raw SQLite on a table of `records`, in alternating pairs;
// both sides must agree on what they read. The walks' and searches' paired
// results go to `walk`, `byNumber` and `search`.
bool Measure(int records, int pairs, Paired& walk, Paired& byNumber, Paired& search) {
    QTemporaryDir dir;
    kRecords = records;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || InitSession("NUPTOVA", 2) != Ok ||
        !Fill()) {
        std::fprintf(stderr, "could not set up the benchmark table\n");
        return false;
    }
    const QString path = dir.filePath("Bench.DB");
    long long a = 0;
    long long b = 0;
    bool agree = true;
    const auto check = [&](const char* what) {
        if (a != b) {
            std::fprintf(stderr, "%s disagree: %lld against %lld\n", what, a, b);
            agree = false;
        }
    };
    walk = MeasureWorkPairs(
        pairs, [&] { a = EngineWalk(); }, [&] { b = RawWalk(path); });
    check("walks");
    byNumber = MeasureWorkPairs(
        pairs, [&] { a = EngineWalkByNumber(); }, [&] { b = RawWalk(path); });
    check("walks by number");
    search = MeasureWorkPairs(
        pairs, [&] { a = EngineSearch(); }, [&] { b = RawSearch(path); });
    check("searches");
    if (a != kSearches) {
        std::fprintf(stderr, "found %lld of %d keys\n", a, kSearches);
        agree = false;
    }
    EndSession();
    QDir::setCurrent(QDir::tempPath());
    return agree;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = PairCount(argc, argv);
    Paired walk[2];
    Paired byNumber[2];
    Paired search[2];
    const int sizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        if (!Measure(sizes[i], pairs, walk[i], byNumber[i], search[i])) {
            return 1;
        }
    }
    std::printf("The engine against raw SQLite (median of %d alternating pairs):\n", pairs);
    for (int i = 0; i < 2; ++i) {
        PrintRatio("walk", sizes[i], "records", walk[i], 3);
        PrintRatio("walk by no.", sizes[i], "records", byNumber[i], 3);
        PrintRatio("key search", sizes[i], "records", search[i], 1.5);
    }
    std::printf("\nScaling:\n");
    PrintScaling("walk", sizes[0], sizes[1], "records", walk[0].ours, walk[1].ours);
    
    return 0;
}
