// What the benchmarks share: the best time of some repetitions, SQLite
// files opened read-only for a baseline's raw query, and the ratio and
// scaling lines they print.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

// The time since the timer started, in milliseconds.
inline double ElapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The best of `repetitions` runs, in milliseconds.
inline double BestMs(int repetitions, const std::function<void()>& run) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, ElapsedMs(timer));
    }
    return best;
}

// The middle one of some times (the upper middle of an even number).
inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A table file opened read-only for a baseline that reads it with plain SQL.
class RawDatabase {
  public:
    explicit RawDatabase(const char* file) {
        sqlite3_open_v2(file, &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~RawDatabase() { sqlite3_close(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Attaches another table file under a schema name.
    void Attach(const char* sql) const { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    // Runs the query and hands every row to `row`.
    void Query(const char* sql, const std::function<void(sqlite3_stmt*)>& row) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "baseline query failed: %s\n", sqlite3_errmsg(m_db));
            return;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            row(statement);
        }
        sqlite3_finalize(statement);
    }

    // A column of the current row as text (empty for NULL).
    static QString Text(sqlite3_stmt* statement, int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
    }

  private:
    sqlite3* m_db = nullptr;
};

// Every row of one query over table files (the first one opened, the others
// attached under their own names), each column as text; a blank field is a
// null string.
using RawRows = std::vector<QStringList>;
inline RawRows QueryRows(const char* sql, const char* main,
                         std::initializer_list<const char*> attached = {}) {
    RawRows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(main, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char* file : attached) {
            const QByteArray attach = QByteArray("ATTACH DATABASE '") + file + ".DB' AS " + file;
            sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        }
        const auto collect = [](void* out, int columns, char** values, char**) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                row << (values[c] ? QString::fromUtf8(values[c]) : QString());
            }
            static_cast<RawRows*>(out)->push_back(row);
            return 0;
        };
        if (sqlite3_exec(db, sql, collect, &rows, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "baseline query failed: %s\n", sqlite3_errmsg(db));
        }
    }
    sqlite3_close(db);
    return rows;
}

// "  name   500 vendors:  4.75 ms vs baseline 2.88 ms  ratio 1.65 (target <= 2) ok"; a run
// that is only there for the scaling (not judged) prints no verdict.
inline void PrintRatio(const char* name, int count, const char* unit, double ours, double base,
                       double target, bool judged = true) {
    const double ratio = ours / base;
    std::printf("  %-11s %5d %s: %9.2f ms vs baseline %9.2f ms  ratio %5.2f", name, count, unit,
                ours, base, ratio);
    if (judged) {
        std::printf("  (target <= %.0f) %s", target, ratio <= target ? "ok" : "OVER");
    }
    std::printf("\n");
}

// How the time grew from the small to the large run (target: at most 12 for
// ten times the data).
inline void PrintScaling(const char* name, int small, int large, const char* unit, double smallMs,
                         double largeMs) {
    const double ratio = largeMs / smallMs;
    std::printf("  %-11s %d vs %d %s: x%5.2f  (target <= 12) %s\n", name, large, small, unit, ratio,
                ratio <= 12 ? "ok" : "OVER");
}
