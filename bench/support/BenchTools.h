// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks share: timing ours against a baseline in alternating
// pairs, SQLite files opened read-only for a baseline's raw query, and the
// ratio and scaling lines they print.
//
// Every figure is the median of at least kMinPairs pairs taken in turn (ours,
// baseline, ours, baseline, ...), so that a machine that slows down or speeds
// up over the run weighs on both sides alike; the lowest and highest ratio of
// a single pair are printed beside it as its spread. When
// PLANNER_BENCH_TABLE names a file, each figure is also appended to it as a
// tab-separated row, which bench/run gathers into one table.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

// The time since the timer started, in milliseconds.
inline double ElapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// How long `run` took, in milliseconds.
inline double TimeMs(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return ElapsedMs(timer);
}

// The middle one of some times (the upper middle of an even number).
inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Fewer pairs than this give no median worth printing.
constexpr int kMinPairs = 7;

// The pairs a benchmark takes: its first argument when given, never fewer
// than kMinPairs.
inline int PairCount(int argc, char** argv, int fallback = kMinPairs) {
    const int asked = argc > 1 ? QByteArray(argv[1]).toInt() : fallback;
    return std::max(kMinPairs, asked);
}

// Ours against the baseline: each side's median time, the median of the
// pairs' ratios and the lowest and highest of them.
struct Paired {
    double ours = -1;
    double base = -1;
    double ratio = 0;
    double low = 0;
    double high = 0;
    bool ok() const { return ours >= 0 && base > 0; }
};

// The medians and the spread of pairs measured by a benchmark itself.
inline Paired FromPairs(const std::vector<double>& oursMs, const std::vector<double>& baseMs) {
    std::vector<double> ratios;
    for (size_t i = 0; i < oursMs.size() && i < baseMs.size(); ++i) {
        if (oursMs[i] < 0 || baseMs[i] <= 0) {
            return {};
        }
        ratios.push_back(oursMs[i] / baseMs[i]);
    }
    if (ratios.empty()) {
        return {};
    }
    Paired result;
    result.ours = Median(oursMs);
    result.base = Median(baseMs);
    result.ratio = Median(ratios);
    result.low = *std::min_element(ratios.begin(), ratios.end());
    result.high = *std::max_element(ratios.begin(), ratios.end());
    return result;
}

// Runs `ours` and `base` in turn `pairs` times, ours first in even pairs and
// the baseline first in odd ones; each returns the milliseconds it measured
// itself (a window stops its clock at its first paint), negative when it
// failed, which ends the measurement with !ok().
inline Paired MeasurePairs(int pairs, const std::function<double()>& ours,
                           const std::function<double()>& base) {
    std::vector<double> oursMs;
    std::vector<double> baseMs;
    for (int i = 0; i < std::max(pairs, kMinPairs); ++i) {
        double a = -1;
        double b = -1;
        if (i % 2 == 0) {
            a = ours();
            b = a < 0 ? -1 : base();
        } else {
            b = base();
            a = b < 0 ? -1 : ours();
        }
        if (a < 0 || b <= 0) {
            return {};
        }
        oursMs.push_back(a);
        baseMs.push_back(b);
    }
    return FromPairs(oursMs, baseMs);
}

// The same for work that needs no clock of its own: each side timed whole.
inline Paired MeasureWorkPairs(int pairs, const std::function<void()>& ours,
                               const std::function<void()>& base) {
    return MeasurePairs(
        pairs, [&] { return TimeMs(ours); }, [&] { return TimeMs(base); });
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

// Appends a row to the file PLANNER_BENCH_TABLE names, when it names one.
inline void TableRow(const QString& row) {
    const QString path = qEnvironmentVariable("PLANNER_BENCH_TABLE");
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(row.toUtf8() + '\n');
    }
}

// "  name   500 vendors:  4.75 ms vs baseline 2.88 ms  ratio 1.65 [1.52-1.80] (target <= 2) ok";
// a run that is only there for the scaling (not judged) prints no verdict.
// `note` follows the line (the two PDFs' sizes, say).
inline void PrintRatio(const char* name, int count, const char* unit, const Paired& p,
                       double target, bool judged = true, const QString& note = {}) {
    std::printf("  %-11s %5d %s: %9.2f ms vs baseline %9.2f ms  ratio %5.2f [%4.2f-%4.2f]", name,
                count, unit, p.ours, p.base, p.ratio, p.low, p.high);
    if (judged) {
        std::printf("  (target <= %.3g) %s", target, p.ratio <= target ? "ok" : "OVER");
    }
    if (!note.isEmpty()) {
        std::printf("  %s", note.toUtf8().constData());
    }
    std::printf("\n");
    TableRow(QStringLiteral("%1\t%2 %3\t%4\t%5-%6\t%7\t%8")
                 .arg(QString::fromUtf8(name))
                 .arg(count)
                 .arg(QString::fromUtf8(unit))
                 .arg(p.ratio, 0, 'f', 2)
                 .arg(p.low, 0, 'f', 2)
                 .arg(p.high, 0, 'f', 2)
                 .arg(judged ? QStringLiteral("<= %1").arg(target) : QStringLiteral("-"))
                 .arg(judged ? (p.ratio <= target ? "ok" : "OVER") : ""));
}

// How our time grew from the small to the large run (target: at most
// `target` times for ten times the data).
inline void PrintScaling(const char* name, int small, int large, const char* unit, double smallMs,
                         double largeMs, double target = 12) {
    const double ratio = largeMs / smallMs;
    std::printf("  %-11s %d vs %d %s: x%5.2f  (target <= %.0f) %s\n", name, large, small, unit,
                ratio, target, ratio <= target ? "ok" : "OVER");
    TableRow(QStringLiteral("%1\tx10: %2 -> %3 %4\tx%5\t\t<= %6\t%7")
                 .arg(QString::fromUtf8(name))
                 .arg(small)
                 .arg(large)
                 .arg(QString::fromUtf8(unit))
                 .arg(ratio, 0, 'f', 2)
                 .arg(target)
                 .arg(ratio <= target ? "ok" : "OVER"));
}

// Sizes of the two PDF files a printout benchmark wrote, for the line of its
// ratio: a baseline that drew much less would flatter us.
inline QString PdfSizes(const QString& ours, const QString& base) {
    const qint64 a = QFileInfo(ours).size();
    const qint64 b = QFileInfo(base).size();
    const double off = b > 0 ? 100.0 * static_cast<double>(a - b) / static_cast<double>(b) : 0;
    return QStringLiteral("pdf %1 KB vs %2 KB (%3%4 %)%5")
        .arg(a / 1024)
        .arg(b / 1024)
        .arg(off >= 0 ? QStringLiteral("+") : QString())
        .arg(off, 0, 'f', 0)
        .arg(std::abs(off) > 10 ? QStringLiteral(" UNLIKE") : QString());
}
