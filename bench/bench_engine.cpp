// The table engine against raw SQLite on the same file: walking 10,000
// records (next, read into the buffer, get three fields), the same walk by
// record numbers (go to record 1, 2, ...), and 10,000 key searches. Prints each as a ratio against
// the raw SQLite time measured in the same run (the median of several rounds), so machine noise
// cancels.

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

// A multiple of 4, because Fill makes families of four: 10,000 records give families 1 to 2,500,
// which fit the 16-bit key fields and which the searches count on.
constexpr int kRecords = 10000;
constexpr int kRounds = 7;

// The checksum is overwritten each round, so the caller compares the last round's result. The
// clock covers all of the work, including opening and closing the table or connection.
double MedianMs(const std::function<long long()>& work, long long& checksum) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        checksum = work();
        times.push_back(ElapsedMs(timer));
    }
    return Median(times);
}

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
    for (int i = 0; i < kRecords; ++i) {
        // The family jumps by 37 each time, wrapping within 1 to 2,500: i = 100 gives 3,700 %
        // 2,500 + 1 = 1,201, member 1. Every key exists, so each search should succeed. The keys
        // repeat after 2,500 searches.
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
    // Prepared once and bound anew for each key; LIMIT 1 stops at the first match, as SearchFirst
    // asks of the engine.
    sqlite3_prepare_v2(db, "SELECT rowid FROM records WHERE f1 = ? AND f2 = ? LIMIT 1", -1, &st,
                       nullptr);
    long long found = 0;
    for (int i = 0; i < kRecords; ++i) {
        sqlite3_bind_int(st, 1, (i * 37) % (kRecords / 4) + 1);
        sqlite3_bind_int(st, 2, i % 4 + 1);
        if (sqlite3_step(st) == SQLITE_ROW) {
            ++found;
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
}

// A ratio over the limit is only marked in the output; it does not change the exit code.
void Report(const char* what, double engineMs, double rawMs, double limit) {
    const double ratio = engineMs / rawMs;
    std::printf("%-34s engine %8.2f ms   raw SQLite %8.2f ms   ratio %5.2f (target <= %.1f)%s\n",
                what, engineMs, rawMs, ratio, limit, ratio <= limit ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The current directory changes before Fill creates the table by its bare name, so the raw
    // side finds the same file under the temporary directory.
    if (!dir.isValid() || !QDir::setCurrent(dir.path()) || InitSession("NUPTOVA", 2) != Ok ||
        !Fill()) {
        std::fprintf(stderr, "could not set up the benchmark table\n");
        return 1;
    }
    const QString path = dir.filePath("Bench.DB");
    long long a = 0, b = 0;
    // This sum stays in b for both engine walks, by key and by number, until the raw search
    // replaces it.
    const double walkRaw = MedianMs([&] { return RawWalk(path); }, b);
    const double walkEngine = MedianMs(EngineWalk, a);
    if (a != b) {
        std::fprintf(stderr, "walks disagree: %lld against %lld\n", a, b);
        return 1;
    }
    Report("walk 10,000 records", walkEngine, walkRaw, 3.0);
    const double byNumber = MedianMs(EngineWalkByNumber, a);
    if (a != b) {
        std::fprintf(stderr, "walks by number disagree: %lld against %lld\n", a, b);
        return 1;
    }
    Report("walk 10,000 records by number", byNumber, walkRaw, 3.0);
    const double searchRaw = MedianMs([&] { return RawSearch(path); }, b);
    const double searchEngine = MedianMs(EngineSearch, a);
    // Equal counts are not enough here: both sides could miss the same keys, so the count must
    // also be the full 10,000.
    if (a != b || a != kRecords) {
        std::fprintf(stderr, "searches disagree: %lld against %lld\n", a, b);
        return 1;
    }
    Report("10,000 key searches", searchEngine, searchRaw, 3.0);
    EndSession();
    return 0;
}
